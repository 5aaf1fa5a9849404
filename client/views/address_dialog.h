#pragma once

// The "Adresse" dialog: an address typed, geocoded through WEBFLEET, and
// accepted only once it geocodes. Used for a driver's home (the drivers
// list's menu) and for the company's depot (the working-time settings).
// Nothing here waits: the geocoding is a WEBFLEET call driven by its reply,
// and the dialog is opened with open(), its result read on finished.

#include "core/addresses.h"
#include "u_rms_tomtomwork_type.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdmData;

// What the dialog asks a geocoding for.
struct TGeocodeQuery {
    QString street; // the whole address text, no house number apart
    QString zip;
    QString city;
    QString country; // the code of the chosen country
};
// Starts a geocoding; `done` gets the first hit or none (no hit, no
// answer), on `receiver`'s thread, and nothing once `receiver` is gone.
using TGeocoder =
    std::function<void(QObject* receiver, const TGeocodeQuery& query,
                       std::function<void(std::optional<tarv::TTTWGeocodedAddress>)> done)>;
// WEBFLEET's geocodeAddress (provider 2) with the account's WEBFLEET login.
TGeocoder WebfleetGeocoder(TdmData* dm);

class TFEditAddress : public QDialog {
    Q_OBJECT
public:
    TFEditAddress(QWidget* parent, TGeocoder geocoder);

    // Copies number, street, zip code, city, country and position of `add`
    // (none: nothing is copied), puts street, zip code and city into the
    // edits, selects its country, and marks the address as needing
    // geocoding, its result lines empty.
    void InitAddress(const tarv::TTTWGeocodedAddress* add);

    // The address being edited, then the first hit, or none after a failed
    // geocoding.
    const std::optional<tarv::TTTWGeocodedAddress>& AdrGeocoded() const { return FAdrGeocoded; }
    bool NeedToGeocode() const { return FbNeedToGeocode; }
    bool Geocoding() const { return m_busy; }
    QString sAddress() const;
    QString sZipCode() const;
    QString sCity() const;
    QString sCountryCode() const;
    double dLati() const;
    double dLongi() const;

    QLineEdit* edAddress = nullptr;
    QLineEdit* edCP = nullptr;
    QLineEdit* edCity = nullptr;
    QComboBox* cbCountry = nullptr;
    QPushButton* sbtnGeocode = nullptr;
    QLabel* slabGeocodedAddr = nullptr;
    QLabel* slabGeocodedCity = nullptr;
    QPushButton* btnValidate = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void sbtnGeocodeClick();
    void btnValidateClick();
    void AddressChanged();
    // Geocodes the typed address unless it is geocoded already; `accept`:
    // close with OK once it geocodes (at once when nothing is needed).
    void GeocodeTypedAddress(bool accept);
    void SetBusy(bool busy);
    void FillCountries(const QString& code);

    TGeocoder m_geocoder;
    std::optional<tarv::TTTWGeocodedAddress> FAdrGeocoded;
    bool FbNeedToGeocode = true;
    bool m_busy = false;
    int m_generation = 0; // a late answer to an older question is dropped
    addr::TCountryChoice m_countries;
};

// The driver's home, from the drivers list's menu: the dialog opens on his
// current address; on "Valider" the drivers store sends it to WEBFLEET, and
// a refusal is shown.
void EditDriverHome(QWidget* parent, TdmData* dm, const QString& driverNo);

// The company's depot, for the working-time settings' "..." button: the
// dialog opens on the depot; on "Valider" the depot is saved. `done` gets
// whether a new depot was saved, and the error when it could not be
// written ("Annuler": false and no error).
void EditDepotAddress(QWidget* parent, TdmData* dm,
                      std::function<void(bool saved, const QString& error)> done);
