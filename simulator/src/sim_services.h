#pragma once

#include <memory>

struct soap;

namespace zsim {

// Every backend service of the simulator on one soap context; Dispatch
// tries them in turn for the request being served.
class TSimServices {
public:
    explicit TSimServices(struct soap* soap);
    ~TSimServices();
    int Dispatch(struct soap* soap, bool controlOnly);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zsim
