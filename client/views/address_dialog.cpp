/*
 * Edits an address in a fixed-size dialog and turns it into coordinates through an injected
 * geocoder; WebfleetGeocoder supplies one that asks Webfleet and keeps the first address it
 * returns. A user edit in any field, or a user choice of country, marks the address as needing
 * geocoding and clears the shown result. "Valider l'adresse" only geocodes, while "Valider"
 * geocodes when needed and then accepts. A generation counter ties each answer to the request that
 * asked for it, so answers that arrive after an edit or after the dialog closes are dropped.
 * EditDriverHome and EditDepotAddress open the dialog window-modal and save an accepted geocoded
 * result to the driver's home or to the depot.
 */
#include "views/address_dialog.h"

#include "core/lang.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "data/webfleet_calls.h"
#include "u_rms_tomtomwork_parse.h"
#include "views/msgbox.h"
#include "views/translate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tarv;

// The geocoder holds the data module through a QPointer: if the module is gone when a query is
// made, done gets nullopt at once and no call is sent.
TGeocoder WebfleetGeocoder(TdmData* dm) {
    QPointer<TdmData> data(dm);
    return [data](QObject* receiver, const TGeocodeQuery& q,
                  std::function<void(std::optional<TTTWGeocodedAddress>)> done) {
        if (!data) {
            done(std::nullopt);
            return;
        }
        data::CallWebfleet(
            data->Webfleet, *data->Network, data->WebfleetLogin(),
            TTWebfleetClient::GeocodeAddressCall(q.street, q.zip, q.city, q.country, 2), receiver,
            [data, done](const TTTWResponse& r) {
                // If the data module was deleted while the call was pending, the answer is still
                // parsed, but without Finish and without tracing.
                const TTTWGeocodedAddressList list =
                    data
                        ? data->Webfleet.Finish(QStringLiteral("TTWGeocodeAddress"),
                                                TTWReadGeocodedAddresses(r, data->Webfleet.OnTrace))
                        : TTWReadGeocodedAddresses(r);
                // Only the first address of a successful, non-empty list counts; a failed call or
                // an empty list gives nullopt.
                if (list.Succeeded() && !list.Addresses().empty())
                    done(list.Addresses().front());
                else
                    done(std::nullopt);
            });
    };
}

TFEditAddress::TFEditAddress(QWidget* parent, TGeocoder geocoder)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_geocoder(std::move(geocoder)) {
    setObjectName(QStringLiteral("FEditAddress"));
    setWindowTitle(QStringLiteral("Adresse"));

    // Each field reports user edits through textEdited, which programmatic setText does not emit,
    // so any typed change invalidates the previous geocoding.
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        connect(e, &QLineEdit::textEdited, this, [this] { AddressChanged(); });
        return e;
    };
    auto label = [this](const char* name, const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    edAddress = edit("edAddress", 50);
    edCP = edit("edCP", 6);
    edCity = edit("edCity", 50);
    edAddress->setMinimumWidth(320);
    edCP->setMaximumWidth(90);
    cbCountry = new QComboBox(this);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    FillCountries(QString());
    // activated fires only on a user choice, so the FillCountries calls below do not reach
    // AddressChanged.
    connect(cbCountry, &QComboBox::activated, this, [this] { AddressChanged(); });

    auto* form = new QFormLayout;
    form->addRow(label("labAddress", QStringLiteral("&Adresse"), edAddress), edAddress);
    form->addRow(label("labCP", QStringLiteral("Code &postal"), edCP), edCP);
    form->addRow(label("labCity", QStringLiteral("&Ville"), edCity), edCity);
    form->addRow(label("labCountry", QStringLiteral("P&ays"), cbCountry), cbCountry);

    sbtnGeocode = new QPushButton(QStringLiteral("Valider l'adresse"), this);
    sbtnGeocode->setObjectName(QStringLiteral("sbtnGeocode"));
    // Only btnValidate is the default button, so Enter validates instead of just geocoding.
    sbtnGeocode->setAutoDefault(false);
    connect(sbtnGeocode, &QPushButton::clicked, this, [this] { sbtnGeocodeClick(); });
    auto* geocodeRow = new QHBoxLayout;
    geocodeRow->addStretch();
    geocodeRow->addWidget(sbtnGeocode);

    auto* result = new QGroupBox(QStringLiteral("Adresse géocodée"), this);
    result->setObjectName(QStringLiteral("gbGeocoded"));
    slabGeocodedAddr = new QLabel(result);
    slabGeocodedAddr->setObjectName(QStringLiteral("slabGeocodedAddr"));
    slabGeocodedCity = new QLabel(result);
    slabGeocodedCity->setObjectName(QStringLiteral("slabGeocodedCity"));
    for (QLabel* l : {slabGeocodedAddr, slabGeocodedCity}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setMinimumHeight(l->fontMetrics().height());
    }
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(slabGeocodedAddr);
    resultLayout->addWidget(slabGeocodedCity);

    btnValidate = new QPushButton(QStringLiteral("Valider"), this);
    btnValidate->setObjectName(QStringLiteral("btnValidate"));
    btnValidate->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Annuler"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnValidate, &QPushButton::clicked, this, [this] { btnValidateClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnValidate);
    buttons->addWidget(btnCancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(geocodeRow);
    main->addWidget(result);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // A late answer after "Annuler" is dropped.
    connect(this, &QDialog::finished, this, [this] {
        ++m_generation;
        SetBusy(false);
    });
}

// The parsed country list is kept so that sCountryCode can map the combo's current index back to a
// code; the combo items are added in the same order as its entries.
void TFEditAddress::FillCountries(const QString& code) {
    m_countries = addr::CountryChoice(code);
    cbCountry->clear();
    for (const addr::TCountryEntry& e : m_countries.entries)
        cbCountry->addItem(e.name);
    cbCountry->setCurrentIndex(m_countries.selected);
}

// A null address leaves the fields and any previous geocoded result unchanged.
void TFEditAddress::InitAddress(const TTTWGeocodedAddress* add) {
    if (add) {
        TTTWGeocodedAddress a;
        a.FsAddrNr = add->FsAddrNr;
        a.FsAddrStreet = add->FsAddrStreet;
        a.FsAddrZipCode = add->FsAddrZipCode;
        a.FsAddrCity = add->FsAddrCity;
        a.FsAddrCountry = add->FsAddrCountry;
        a.FdLatitude = add->FdLatitude;
        a.FdLongitude = add->FdLongitude;
        FAdrGeocoded = a;
        // The whole address text: an older depot may keep its number apart.
        edAddress->setText(addr::StreetText(*add));
        edCP->setText(add->FsAddrZipCode);
        edCity->setText(add->FsAddrCity);
        FillCountries(add->FsAddrCountry);
    }
    // Called on purpose: setText does not trigger it. Even a pre-filled address with coordinates
    // is marked as needing geocoding, so "Valider" geocodes again before it accepts.
    AddressChanged();
}

QString TFEditAddress::sAddress() const {
    return edAddress->text();
}
QString TFEditAddress::sZipCode() const {
    return edCP->text();
}
QString TFEditAddress::sCity() const {
    return edCity->text();
}
QString TFEditAddress::sCountryCode() const {
    return addr::CountryCodeAt(m_countries, cbCountry->currentIndex());
}
// Without a geocoded hit, the kNoLatitude and kNoLongitude sentinels are returned instead of
// coordinates.
double TFEditAddress::dLati() const {
    return FAdrGeocoded ? FAdrGeocoded->FdLatitude : kNoLatitude;
}
double TFEditAddress::dLongi() const {
    return FAdrGeocoded ? FAdrGeocoded->FdLongitude : kNoLongitude;
}

void TFEditAddress::AddressChanged() {
    FbNeedToGeocode = true;
    slabGeocodedAddr->clear();
    slabGeocodedCity->clear();
    // An answer to the address as it was is no answer to this one.
    if (m_busy) {
        ++m_generation;
        SetBusy(false);
    }
}

// While busy, both buttons are disabled and GeocodeTypedAddress returns early, so only one request
// is ever pending.
void TFEditAddress::SetBusy(bool busy) {
    m_busy = busy;
    sbtnGeocode->setEnabled(!busy);
    btnValidate->setEnabled(!busy);
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void TFEditAddress::sbtnGeocodeClick() {
    GeocodeTypedAddress(false);
}

void TFEditAddress::btnValidateClick() {
    GeocodeTypedAddress(true);
}

void TFEditAddress::GeocodeTypedAddress(bool accept) {
    if (m_busy)
        return;
    // No network call is needed when the last hit still matches the fields. In that case "Valider"
    // accepts at once and "Valider l'adresse" does nothing.
    if (!FbNeedToGeocode && FAdrGeocoded) {
        if (accept)
            QDialog::accept();
        return;
    }
    const TGeocodeQuery query{edAddress->text().trimmed(), edCP->text().trimmed(),
                              edCity->text().trimmed(), sCountryCode()};
    // Example: the counter goes from 3 to 4 here. If an edit bumps it to 5 before the answer
    // arrives, the callback sees 4 != 5 and ignores the answer.
    const int generation = ++m_generation;
    SetBusy(true);
    QPointer<TFEditAddress> self(this);
    // self becomes null if the dialog is deleted (WA_DeleteOnClose) before the answer arrives.
    m_geocoder(this, query, [self, generation, accept](std::optional<TTTWGeocodedAddress> hit) {
        if (!self || generation != self->m_generation)
            return;
        self->SetBusy(false);
        // A miss clears the previous hit and leaves the address needing geocoding, so "Valider"
        // can never accept an address that failed to geocode.
        self->FAdrGeocoded = hit;
        self->FbNeedToGeocode = !hit;
        if (hit) {
            self->slabGeocodedAddr->setText(addr::GeocodedAddressLine(*hit));
            self->slabGeocodedCity->setText(addr::GeocodedCityLine(*hit));
            if (accept)
                self->QDialog::accept();
            return;
        }
        self->slabGeocodedAddr->setText(
            Lang(QStringLiteral("STR_ADDR_NOT_GEOCODED"), QStringLiteral("Adresse non géocodée")));
        self->slabGeocodedCity->clear();
        // On a failed "Valider" the dialog stays open and shows an error, so the user can correct
        // the address.
        if (accept)
            ErrorBox(Lang(QStringLiteral("STR_ADDR_GEOCODE_KO"),
                          QStringLiteral("L'adresse n'a pas pu être géocodée")));
    });
}

namespace {

// The dialog, translated, opened window-modal on `parent` without a loop of
// its own; it deletes itself once closed.
TFEditAddress* OpenAddressDialog(QWidget* parent, TdmData* dm, const TTTWGeocodedAddress& address) {
    auto* dialog = new TFEditAddress(parent, WebfleetGeocoder(dm));
    // The dialog deletes itself on close, so callers must connect to its signals before control
    // returns to the event loop and must not keep the pointer afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (dm && dm->FLangItems)
        TranslateWindow(*dm->FLangItems, QStringLiteral("FEditAddress"), dialog);
    dialog->InitAddress(&address);
    dialog->open();
    return dialog;
}

} // namespace

void EditDriverHome(QWidget* parent, TdmData* dm, const QString& driverNo) {
    if (!dm)
        return;
    // A missing snapshot or an unknown driver number opens no dialog.
    const auto snapshot = dm->Drivers->Snapshot();
    const TTTWDriver* driver = snapshot ? snapshot->drivers.GetDriverByNo(driverNo) : nullptr;
    if (!driver)
        return;
    TFEditAddress* dialog = OpenAddressDialog(parent, dm, addr::HomeAddressOf(*driver));
    QPointer<TdmData> data(dm);
    // The dialog is the connection's context, so the handler is dropped together with it. The save
    // itself is bound to the parent, or to the data module when there is no parent.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, data, driverNo, parent] {
        if (!data || !dialog->AdrGeocoded())
            return;
        data->Drivers->SetHomeAddress(
            driverNo, *dialog->AdrGeocoded(), parent ? static_cast<QObject*>(parent) : data.data(),
            [](const QString& id, const QString& text) {
                // The kTTWNoError id means success, and nothing is shown.
                if (id == kTTWNoError)
                    return;
                ErrorBox(
                    Lang(QStringLiteral("STR_UPDATE_DRIVER_ERR"),
                         QStringLiteral("La mise à jour du chauffeur dans WEBFLEET a échoué.")),
                    QStringLiteral("[%1] %2").arg(id, text));
            });
    });
}

void EditDepotAddress(QWidget* parent, TdmData* dm,
                      std::function<void(bool saved, const QString& error)> done) {
    if (!dm)
        return;
    TFEditAddress* dialog = OpenAddressDialog(parent, dm, dm->FDepotAddress);
    QPointer<TdmData> data(dm);
    // finished covers both acceptance and cancel or close, so each close reports to done. A cancel
    // reports false with an empty error, which lets the caller tell it apart from a failed save.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, data, done](int result) {
        if (result != QDialog::Accepted || !data || !dialog->AdrGeocoded()) {
            if (done)
                done(false, QString());
            return;
        }
        // The error text is produced only when SaveDepotAddress returns false.
        const bool saved = data->SaveDepotAddress(addr::DepotFromHit(*dialog->AdrGeocoded()));
        if (done)
            done(saved,
                 saved ? QString()
                       : Lang(QStringLiteral("STR_DEPOT_SAVE_KO"),
                              QStringLiteral("L'adresse du dépôt n'a pas pu être "
                                             "enregistrée dans le fichier de configuration.")));
    });
}
