#include "data/webfleet_calls.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace data {

void CallWebfleet(const tarv::TTWebfleetClient& client, QNetworkAccessManager& manager,
                  const tarv::TTWLogin& login, const tarv::TTWCall& call, QObject* receiver,
                  std::function<void(const tarv::TTTWResponse&)> done) {
    QNetworkReply* reply = client.Send(manager, login, call);
    QPointer<QObject> alive(receiver);
    // The client is copied: its settings are those of the moment the call
    // went out, whatever happens to the original meanwhile.
    QObject::connect(reply, &QNetworkReply::finished, receiver,
                     [reply, client, login, call, done = std::move(done)] {
                         const tarv::TTTWResponse r = client.Receive(*reply, login, call);
                         reply->deleteLater();
                         if (done)
                             done(r);
                     });
    // A receiver that is gone no longer hears the answer; the reply still
    // frees itself.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, alive] {
        if (!alive)
            reply->deleteLater();
    });
}

} // namespace data
