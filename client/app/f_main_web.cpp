// The top banner with its menu labels, the login tab's news browser and the
// WEBFLEET side panel.
#include "app/f_main.h"
#include "core/lang.h"
#include "core/web_pages.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "views/login_page.h"
#include "views/msgbox.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QUrl>
#include <QWebEngineView>

namespace {
// Room the tab pager keeps on the left while the side panel is open.
constexpr int kWebfleetKeep = 373;
} // namespace

// Builds the top banner, which stays hidden until StartAfterLogin shows it. It holds the title,
// the user label, three clickable menu labels, the connection indicator square and the button that
// opens the WEBFLEET panel.
void TFrmMain::BuildBanner(QWidget* parent) {
    pnlTop = new QFrame(parent);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* l = new QHBoxLayout(pnlTop);
    l->setContentsMargins(16, 6, 12, 6);
    l->setSpacing(18);

    auto* title = new QLabel(QStringLiteral("Tarvelinaro"), pnlTop);
    title->setObjectName(QStringLiteral("slabAppTitle"));
    l->addWidget(title);
    slabUser = new QLabel(pnlTop);
    slabUser->setObjectName(QStringLiteral("slabUser"));
    l->addWidget(slabUser);
    l->addStretch(1);

    // Each menu label gets a pointing cursor and the dynamic property menuLabel, which a style
    // sheet can match.
    auto menuLabel = [&](const char* name, const QString& caption) {
        auto* label = new THoverLabel(caption, pnlTop);
        label->setObjectName(QString::fromLatin1(name));
        label->setCursor(Qt::PointingHandCursor);
        label->setProperty("menuLabel", true);
        l->addWidget(label);
        return label;
    };
    slabNews = menuLabel("slabNews", QStringLiteral("Nouveautés"));
    slabSupport = menuLabel("slabSupport", QStringLiteral("Support"));
    slabHelp = menuLabel("slabHelp", QStringLiteral("Aide"));
    connect(slabNews, &THoverLabel::clicked, this,
            [this] { OpenDocument(QStringLiteral("ReleaseNotesUrl")); });
    connect(slabHelp, &THoverLabel::clicked, this,
            [this] { OpenDocument(QStringLiteral("UserGuideUrl")); });
    // "Support" opens the support form, which comes with the support work.

    shpConnexion = new QLabel(pnlTop);
    shpConnexion->setObjectName(QStringLiteral("shpConnexion"));
    // A fixed 14 by 14 square whose background colour and tooltip TimerConnexionTimer sets from
    // each probe.
    shpConnexion->setFixedSize(14, 14);
    l->addWidget(shpConnexion);

    // The button shows "<" while the panel is closed and ">" while it is open; sbtnWebfleetClick
    // flips it.
    sbtnWebfleet = new QPushButton(QStringLiteral("<"), pnlTop);
    sbtnWebfleet->setObjectName(QStringLiteral("sbtnWebfleet"));
    sbtnWebfleet->setToolTip(QStringLiteral("WEBFLEET"));
    sbtnWebfleet->setFlat(true);
    sbtnWebfleet->setCursor(Qt::PointingHandCursor);
    l->addWidget(sbtnWebfleet);
    connect(sbtnWebfleet, &QPushButton::clicked, this, &TFrmMain::sbtnWebfleetClick);

    pnlTop->hide();
}

// Reads the URL from the Documents section of the deployment settings. An empty or missing entry
// does nothing.
void TFrmMain::OpenDocument(const QString& key) {
    const QString url = tarv::DeploymentSettings::Get().value(QStringLiteral("Documents"), key);
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

void TFrmMain::OpenNews() {
    // Only the first two letters of the locale pick the news pages: "fr_FR" gives "fr".
    const QString code =
        Lang(QStringLiteral("STR_WEBFLEET_LANGUAGE"), QStringLiteral("fr_FR")).left(2);
    FslNewsChain = NewsPageChain(tarv::DeploymentSettings::Get().newsBaseUrl(), code);
    if (FslNewsChain.isEmpty())
        return; // no news folder: the panel stays empty
    // The browser is created on first use and reused afterwards, so its loadFinished handler is
    // connected only once.
    if (!wbNews) {
        wbNews = new QWebEngineView(login.pnlNews);
        wbNews->setObjectName(QStringLiteral("wbNews"));
        login.pnlNews->layout()->addWidget(wbNews);
        connect(wbNews, &QWebEngineView::loadFinished, this, &TFrmMain::NewsLoadFinished);
    }
    // The retry counter is not reset: a site that failed once is not tried
    // over and over.
    wbNews->load(QUrl(FslNewsChain[std::min<int>(FiNewsAttempt, FslNewsChain.size() - 1)]));
}

// Walks the page chain one step per failed load and stops at its end. With three pages, failures
// move FiNewsAttempt from 0 to 1 to 2, and a failure at 2 ends there because 2 + 1 >= 3.
void TFrmMain::NewsLoadFinished(bool ok) {
    if (ok || FiNewsAttempt + 1 >= FslNewsChain.size())
        return;
    ++FiNewsAttempt;
    wbNews->load(QUrl(FslNewsChain[FiNewsAttempt]));
}

// Fills a login form for the WEBFLEET panel from the Webfleet deployment settings and the
// signed-in account. It returns false and builds nothing when no login URL is configured or dm
// holds no account. The home and error pages go into the form as redirect targets.
bool TFrmMain::BuildWebfleetPage() {
    const tarv::DeploymentSettings& s = tarv::DeploymentSettings::Get();
    const QString action = s.value(QStringLiteral("Webfleet"), QStringLiteral("WebLoginUrl"));
    if (action.isEmpty() || !dm->Account)
        return false;
    const QString home = s.value(QStringLiteral("Webfleet"), QStringLiteral("WebHomeUrl"));
    const QString error = s.value(QStringLiteral("Webfleet"), QStringLiteral("WebErrorUrl"));
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("account"), dm->Account->FsInfo4},
        {QStringLiteral("username"), dm->sLogin},
        {QStringLiteral("password"), dm->sPwd},
        {QStringLiteral("locale"),
         Lang(QStringLiteral("STR_WEBFLEET_LANGUAGE"), QStringLiteral("fr_FR"))},
        {QStringLiteral("action"), QStringLiteral("login")},
        {QStringLiteral("style"), QStringLiteral("default")},
        {QStringLiteral("encoding"), QStringLiteral("utf-8")},
        {QStringLiteral("leadsource"), QStringLiteral("Web")},
        {QStringLiteral("lang"), QStringLiteral("fr")},
        {QStringLiteral("url"), home},
        {QStringLiteral("referer"), home},
        {QStringLiteral("redir"), home},
        {QStringLiteral("erredir"), error},
    };
    const QString html = BuildWebfleetLoginPage(
        action,
        Lang(QStringLiteral("STR_WEBFLEET_LAUNCHING"),
             QStringLiteral("Connexion à la plateforme TomTom WEBFLEET en cours...")),
        fields);
    // Created once. The error box is tied to its loadFinished, so any failed load in the panel
    // shows it, not only the first.
    if (!wbWebfleet) {
        wbWebfleet = new QWebEngineView(pnlWebfleet);
        wbWebfleet->setObjectName(QStringLiteral("wbWebfleet"));
        wbWebfleet->setMinimumSize(1024, 768);
        pnlWebfleet->layout()->addWidget(wbWebfleet);
        connect(wbWebfleet, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (!ok)
                ErrorBox(Lang(QStringLiteral("STR_WEBFLEET_NAVIGATE_ERR"),
                              QStringLiteral("Connection à la plateforme WebFleet impossible. "
                                             "Vérifiez votre connexion internet.")));
        });
    }
    // In memory only: the page holds the password and never touches the disk.
    wbWebfleet->setHtml(html, QUrl(QStringLiteral("about:blank")));
    return true;
}

void TFrmMain::sbtnWebfleetClick() {
    // The window is maximised first, since the panel's browser needs at least 1024 by 768.
    showMaximized();
    if (pnlWebfleet->isVisible()) {
        pnlWebfleet->hide();
        sbtnWebfleet->setText(QStringLiteral("<"));
        return;
    }
    // The page is rebuilt on each click until a build succeeds; a failed build leaves the flag
    // false.
    if (!bInitWebFleetDone) {
        bInitWebFleetDone = BuildWebfleetPage();
        if (!bInitWebFleetDone) {
            ErrorBox(Lang(QStringLiteral("STR_WEBFLEET_NAVIGATE_ERR"),
                          QStringLiteral("Connexion à la plateforme WebFleet impossible. Vérifiez "
                                         "que votre identifiant existe sur la plateforme "
                                         "WEBFLEET.")));
            return;
        }
    }
    pnlWebfleet->show();
    sbtnWebfleet->setText(QStringLiteral(">"));
    const int width = splWebfleet->width();
    // The pager keeps 373 pixels and the panel gets the rest. A 1920-pixel splitter gives 373 and
    // 1547; a splitter narrower than 373 gives the panel 0.
    splWebfleet->setSizes({kWebfleetKeep, std::max(0, width - kWebfleetKeep)});
}

void TFrmMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Re-applies the same split on every resize while the panel is open, so the pager keeps its
    // fixed width.
    if (pnlWebfleet && pnlWebfleet->isVisible()) {
        const int width = splWebfleet->width();
        splWebfleet->setSizes({kWebfleetKeep, std::max(0, width - kWebfleetKeep)});
    }
}
