#pragma once

// WEBFLEET.connect calls driven by their replies: the request goes out on
// the interface thread's network manager and the answer reaches `done`
// when the reply finishes (or its transfer time-out ends it). Nothing
// waits.

#include "u_rms_tomtomwork.h"

#include <QObject>

#include <functional>

class QNetworkAccessManager;

namespace data {

void CallWebfleet(const tarv::TTWebfleetClient& client, QNetworkAccessManager& manager,
                  const tarv::TTWLogin& login, const tarv::TTWCall& call, QObject* receiver,
                  std::function<void(const tarv::TTTWResponse&)> done);

} // namespace data
