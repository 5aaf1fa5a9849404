#pragma once

// The maker's map web service and hosted gateway, as the simulator answers
// them: routes drawn as great circles through the way points, geocoding and
// reverse geocoding from a small gazetteer. Both are SOAP 1.2
// document/literal contracts served by the serving loop's one context,
// beside the backend's services.

#include <memory>

struct soap;

namespace zsim {

// Where the two services are served on the simulator's port.
inline constexpr char kMapServicePath[] = "/WS_GetMap.asmx";
inline constexpr char kGatewayPath[] = "/WS_VorpelOnline.asmx";

// The gateway session the simulator accepts. The password is checked and
// never printed.
inline constexpr char kGatewayAccount[] = "QUOBRANTILE-DEMO";
inline constexpr char kGatewayCode[] = "TVL";
inline constexpr char kGatewayPassword[] = "pw-passerelle-demo";

class TSimGateway {
public:
    // Builds both services on the serving loop's context and leaves that
    // context's namespace table as it found it.
    explicit TSimGateway(struct soap* soap);
    ~TSimGateway();
    TSimGateway(const TSimGateway&) = delete;
    TSimGateway& operator=(const TSimGateway&) = delete;

    // To be called once the HTTP header of a request is read and before
    // its envelope is: when the request is for one of the two services (by
    // its path), gives the context that service's namespace table and
    // answers true; otherwise answers false and changes nothing.
    bool Select(struct soap* soap);
    // Serves the request Select() chose, envelope and body already open.
    int Dispatch(struct soap* soap);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zsim
