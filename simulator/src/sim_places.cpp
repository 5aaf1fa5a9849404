/*
 * Holds a fixed gazetteer of towns with coordinates and answers lookups by name or postcode, by
 * distance from a position, and by scanning free text. DemoPlaces and BorderTowns are
 * function-local statics built once. Gazetteer copies the demo places tagged "F" and then appends
 * the border towns. The pointers that FindPlace, TownsNear and FindTownInText return point into
 * these statics, so they stay valid for the life of the program. Fold removes accents and case and
 * underlies every name comparison; Words builds on it to give space-bounded word strings for
 * whole-word search.
 */
#include "sim_places.h"

#include <algorithm>
#include <cmath>

namespace zsim {

const std::vector<TPlace>& DemoPlaces() {
    // Order matters: FindPlace returns the first entry that matches, and Gazetteer keeps this
    // order ahead of the border towns.
    static const std::vector<TPlace> k = {
        {QStringLiteral("Lyon"), QStringLiteral("69007"), QStringLiteral("Avenue Jean Jaurès"),
         45.7485, 4.8467},
        {QStringLiteral("Villeurbanne"), QStringLiteral("69100"),
         QStringLiteral("Cours Émile Zola"), 45.7667, 4.8800},
        {QStringLiteral("Saint-Priest"), QStringLiteral("69800"), QStringLiteral("Rue du Dauphiné"),
         45.6961, 4.9439},
        {QStringLiteral("Vénissieux"), QStringLiteral("69200"),
         QStringLiteral("Boulevard Irène Joliot-Curie"), 45.6975, 4.8867},
        {QStringLiteral("Grenoble"), QStringLiteral("38000"), QStringLiteral("Cours Jean Jaurès"),
         45.1885, 5.7245},
        {QStringLiteral("Saint-Étienne"), QStringLiteral("42000"),
         QStringLiteral("Rue de la Montat"), 45.4397, 4.3872},
        {QStringLiteral("Valence"), QStringLiteral("26000"), QStringLiteral("Avenue de Romans"),
         44.9334, 4.8924},
        {QStringLiteral("Mâcon"), QStringLiteral("71000"), QStringLiteral("Rue Lamartine"), 46.3069,
         4.8287},
        {QStringLiteral("Dijon"), QStringLiteral("21000"), QStringLiteral("Avenue du Drapeau"),
         47.3220, 5.0415},
        {QStringLiteral("Chalon-sur-Saône"), QStringLiteral("71100"), QStringLiteral("Rue d'Autun"),
         46.7806, 4.8539},
        {QStringLiteral("Clermont-Ferrand"), QStringLiteral("63000"),
         QStringLiteral("Boulevard Gustave Flaubert"), 45.7772, 3.0870},
        {QStringLiteral("Avignon"), QStringLiteral("84000"), QStringLiteral("Route de Marseille"),
         43.9493, 4.8055},
        {QStringLiteral("Marseille"), QStringLiteral("13015"),
         QStringLiteral("Chemin de la Madrague-Ville"), 43.3442, 5.3630},
        {QStringLiteral("Montpellier"), QStringLiteral("34000"),
         QStringLiteral("Avenue de la Pompignane"), 43.6108, 3.8767},
        {QStringLiteral("Annecy"), QStringLiteral("74000"), QStringLiteral("Avenue de Genève"),
         45.8992, 6.1294},
        {QStringLiteral("Chambéry"), QStringLiteral("73000"), QStringLiteral("Avenue de Bassens"),
         45.5646, 5.9178},
        {QStringLiteral("Bourg-en-Bresse"), QStringLiteral("01000"),
         QStringLiteral("Avenue de Jasseron"), 46.2052, 5.2255},
        {QStringLiteral("Roanne"), QStringLiteral("42300"), QStringLiteral("Rue de Charlieu"),
         46.0367, 4.0683},
        {QStringLiteral("Paris"), QStringLiteral("75019"), QStringLiteral("Boulevard Macdonald"),
         48.8976, 2.3820},
        {QStringLiteral("Rungis"), QStringLiteral("94150"), QStringLiteral("Avenue de Flandre"),
         48.7460, 2.3510},
        {QStringLiteral("Orléans"), QStringLiteral("45000"),
         QStringLiteral("Rue du Faubourg Bannier"), 47.9029, 1.9093},
        {QStringLiteral("Nancy"), QStringLiteral("54000"), QStringLiteral("Rue Jeanne d'Arc"),
         48.6921, 6.1844},
    };
    return k;
}

static QString Fold(const QString& s) {
    // Decomposition splits an accented letter into its base letter and a combining mark, and the
    // loop drops that mark. For example, "Saint-Étienne" becomes "saint-etienne".
    QString d = s.normalized(QString::NormalizationForm_D);
    QString r;
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            r += c.toLower();
    return r.trimmed();
}

const TPlace* FindPlace(const QString& city, const QString& zip) {
    // An empty or blank city folds to empty and never matches by name. The postcode is compared
    // exactly after trimming, and the first place matching either way wins.
    const QString c = Fold(city);
    for (const TPlace& p : DemoPlaces())
        if ((!c.isEmpty() && Fold(p.city) == c) ||
            (!zip.trimmed().isEmpty() && p.zip == zip.trimmed()))
            return &p;
    return nullptr;
}

const std::vector<TTown>& BorderTowns() {
    static const std::vector<TTown> k = {
        {{QStringLiteral("Genève"), QStringLiteral("1201"), QStringLiteral("Rue du Mont-Blanc"),
          46.2044, 6.1432},
         QStringLiteral("CH")},
        {{QStringLiteral("Lausanne"), QStringLiteral("1003"), QStringLiteral("Avenue de la Gare"),
          46.5197, 6.6323},
         QStringLiteral("CH")},
        {{QStringLiteral("Turin"), QStringLiteral("10121"), QStringLiteral("Via Roma"), 45.0703,
          7.6869},
         QStringLiteral("I")},
        {{QStringLiteral("Aoste"), QStringLiteral("11100"), QStringLiteral("Via Sant'Anselmo"),
          45.7370, 7.3201},
         QStringLiteral("I")},
    };
    return k;
}

const std::vector<TTown>& Gazetteer() {
    // The lambda runs once, on first use, so the copy of the demo places is made a single time.
    static const std::vector<TTown> k = [] {
        std::vector<TTown> towns;
        for (const TPlace& p : DemoPlaces())
            towns.push_back({p, QStringLiteral("F")});
        towns.insert(towns.end(), BorderTowns().begin(), BorderTowns().end());
        return towns;
    }();
    return k;
}

double GreatCircleKm(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kEarthRadiusKm = 6371.0;
    constexpr double kRad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLon = (lon2 - lon1) * kRad;
    // Haversine formula. From Lyon (45.7485, 4.8467) to Villeurbanne (45.7667, 4.8800), a is about
    // 6.64e-8 and the result is about 3.3 km.
    const double a =
        std::sin(dLat / 2) * std::sin(dLat / 2) +
        std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push sqrt(a) just above 1 for nearly antipodal points, and asin would then
    // return NaN.
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

std::vector<TTownDistance> TownsNear(double lat, double lon, double radiusKm) {
    std::vector<TTownDistance> r;
    for (const TTown& t : Gazetteer()) {
        const double km = GreatCircleKm(lat, lon, t.place.lat, t.place.lon);
        // The radius is inclusive, and a negative radius gives an empty list.
        if (km <= radiusKm)
            r.push_back({&t, km});
    }
    // The stable sort keeps gazetteer order between towns at equal distance.
    std::stable_sort(r.begin(), r.end(),
                     [](const TTownDistance& a, const TTownDistance& b) { return a.km < b.km; });
    return r;
}

namespace {

// Folded words separated by single spaces, with a space at each end, so
// that " name " finds a whole-word name: "Saint-Étienne" and "ST ETIENNE"
// do not meet, "saint etienne" and "SAINT-ÉTIENNE" do.
QString Words(const QString& s) {
    QString r = QStringLiteral(" ");
    for (QChar c : Fold(s)) {
        if (c.isLetterOrNumber())
            r += c;
        else if (!r.endsWith(u' '))
            r += u' ';
    }
    // Closing with a space bounds the last word. An empty text gives a single space, which no name
    // or postcode can match.
    if (!r.endsWith(u' '))
        r += u' ';
    return r;
}

} // namespace

const TTown* FindTownInText(const QString& text) {
    const QString words = Words(text);
    // Where each town is named last in the text, by postcode and by name.
    const TTown* byZip = nullptr;
    const TTown* byName = nullptr;
    qsizetype zipAt = -1, nameAt = -1, nameLength = 0;
    for (const TTown& t : Gazetteer()) {
        // Spaces on both sides keep "69100" from matching inside a longer number. lastIndexOf
        // returns -1 when the postcode is absent, which never beats the initial -1.
        const qsizetype z = words.lastIndexOf(u' ' + t.place.zip + u' ');
        // The comparison is strict, so at equal positions the earlier town in the gazetteer keeps
        // the match.
        if (z > zipAt) {
            zipAt = z;
            byZip = &t;
        }
        // Words already puts a space at both ends of the name, so this search only finds whole
        // words.
        const QString name = Words(t.place.city);
        const qsizetype n = words.lastIndexOf(name);
        // When two names start at the same word, the longer one wins, so a name that is only the
        // first words of another cannot take its place.
        if (n >= 0 && (n > nameAt || (n == nameAt && name.size() > nameLength))) {
            nameAt = n;
            nameLength = name.size();
            byName = &t;
        }
    }
    // Any postcode found decides the result, even if a town name appears later in the text.
    return byZip ? byZip : byName;
}

} // namespace zsim
