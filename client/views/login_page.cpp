/*
 * Builds the sign-in page and returns its controls in a TLoginControls for the caller to wire up,
 * since nothing is connected here. THoverLabel works as a link: it is underlined while hovered and
 * emits clicked on a left release inside it or on Return, Enter or Space. BuildLoginPage puts the
 * sign-in card on the left and an empty news panel on the right, in a 3 to 2 stretch. The card
 * holds the title, the intro with the sign-up link, the four fields, the connect button, and an
 * in-progress label and cancel button that start hidden.
 */
#include "views/login_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void THoverLabel::enterEvent(QEnterEvent* e) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QLabel::enterEvent(e);
}

void THoverLabel::leaveEvent(QEvent* e) {
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    QLabel::leaveEvent(e);
}

void THoverLabel::mouseReleaseEvent(QMouseEvent* e) {
    // The release must land inside the label, so pressing, dragging away and then letting go does
    // not click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    // The base handler still runs after the click is emitted.
    QLabel::mouseReleaseEvent(e);
}

void THoverLabel::keyPressEvent(QKeyEvent* e) {
    // Activation keys are consumed and not passed on, and any other key goes to QLabel.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}

namespace {
// Captions align right so they sit against their fields.
QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(260);
    return e;
}
} // namespace

TLoginControls BuildLoginPage(QWidget* page) {
    TLoginControls c;

    // The page must not have a layout yet, because Qt refuses to install a second one.
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(24);

    // Left: the sign-in card, centred horizontally and vertically.
    auto* left = new QWidget(page);
    left->setObjectName(QStringLiteral("pnlLoginArea"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addStretch(1);

    c.pnlLogin = new QFrame(left);
    c.pnlLogin->setObjectName(QStringLiteral("pnlLogin"));
    // The card is at most 460 pixels wide however wide the page grows.
    c.pnlLogin->setMaximumWidth(460);
    auto* card = new QVBoxLayout(c.pnlLogin);
    card->setContentsMargins(32, 28, 32, 28);
    card->setSpacing(12);

    QLabel* title = NamedLabel("slabConnectTitle", QStringLiteral("Connectez-vous"), c.pnlLogin);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    card->addWidget(title);

    auto* intro = new QWidget(c.pnlLogin);
    intro->setObjectName(QStringLiteral("pnlIntro"));
    auto* introLayout = new QHBoxLayout(intro);
    introLayout->setContentsMargins(0, 0, 0, 0);
    introLayout->setSpacing(4);
    QLabel* introText = NamedLabel(
        "slabConnectIntro",
        QStringLiteral("Utilisez vos identifiants pour vous connecter. Vous n'en avez pas ?"),
        intro);
    introText->setWordWrap(true);
    introText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    introLayout->addWidget(introText, 1);
    c.slabSubscribe = new THoverLabel(QStringLiteral("Inscrivez-vous"), intro);
    c.slabSubscribe->setObjectName(QStringLiteral("slabSubscribe"));
    c.slabSubscribe->setCursor(Qt::PointingHandCursor);
    // The link takes focus by Tab only, not by mouse, and its keys then activate it.
    c.slabSubscribe->setFocusPolicy(Qt::TabFocus);
    // Bottom-aligned so the link sits on the last line of the wrapped intro text.
    introLayout->addWidget(c.slabSubscribe, 0, Qt::AlignBottom);
    card->addWidget(intro);

    auto* fields = new QWidget(c.pnlLogin);
    fields->setObjectName(QStringLiteral("pnlFields"));
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 8, 0, 8);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    c.edAccount = NamedEdit("edAccount", fields);
    c.edLogin = NamedEdit("edLogin", fields);
    c.edPwd = NamedEdit("edPwd", fields);
    // The password is masked as it is typed.
    c.edPwd->setEchoMode(QLineEdit::Password);
    c.scbLanguage = new QComboBox(fields);
    c.scbLanguage->setObjectName(QStringLiteral("scbLanguage"));
    c.scbLanguage->setMaxVisibleItems(5);
    QLabel* la = NamedLabel("slabAccount", QStringLiteral("Compte"), fields);
    QLabel* ll = NamedLabel("slabLogin", QStringLiteral("Nom d'utilisateur"), fields);
    QLabel* lp = NamedLabel("slabPwd", QStringLiteral("Mot de passe"), fields);
    QLabel* lg = NamedLabel("slabLanguage", QStringLiteral("Langue"), fields);
    for (QLabel* l : {la, ll, lp, lg})
        l->setMinimumHeight(32); // as tall as the fields, so captions line up with them
    la->setBuddy(c.edAccount);
    ll->setBuddy(c.edLogin);
    lp->setBuddy(c.edPwd);
    lg->setBuddy(c.scbLanguage);
    form->addRow(la, c.edAccount);
    form->addRow(ll, c.edLogin);
    form->addRow(lp, c.edPwd);
    form->addRow(lg, c.scbLanguage);
    card->addWidget(fields);

    c.sbtnConnect = new QPushButton(QStringLiteral("Se connecter"), c.pnlLogin);
    c.sbtnConnect->setObjectName(QStringLiteral("sbtnConnect"));
    c.sbtnConnect->setDefault(true);
    c.sbtnConnect->setCursor(Qt::PointingHandCursor);
    card->addWidget(c.sbtnConnect, 0, Qt::AlignHCenter);

    // While a sign-in is on its way: what is happening, and a way out.
    c.slabSigningIn = new QLabel(QStringLiteral("Connexion en cours..."), c.pnlLogin);
    c.slabSigningIn->setObjectName(QStringLiteral("slabSigningIn"));
    c.slabSigningIn->setAlignment(Qt::AlignHCenter);
    // Starts hidden, as does the cancel button below, and nothing here shows them.
    c.slabSigningIn->hide();
    card->addWidget(c.slabSigningIn);
    c.sbtnCancelConnect = new QPushButton(QStringLiteral("Annuler"), c.pnlLogin);
    c.sbtnCancelConnect->setObjectName(QStringLiteral("sbtnCancelConnect"));
    c.sbtnCancelConnect->setCursor(Qt::PointingHandCursor);
    c.sbtnCancelConnect->hide();
    card->addWidget(c.sbtnCancelConnect, 0, Qt::AlignHCenter);

    leftLayout->addWidget(c.pnlLogin, 0, Qt::AlignHCenter);
    leftLayout->addStretch(1);

    // A flat link-style button at the bottom left; it is not connected here.
    c.sbtnQuobrantile = new QPushButton(QStringLiteral("Quobrantile"), left);
    c.sbtnQuobrantile->setObjectName(QStringLiteral("sbtnQuobrantile"));
    c.sbtnQuobrantile->setToolTip(QStringLiteral("Visiter le site de Quobrantile"));
    c.sbtnQuobrantile->setFlat(true);
    c.sbtnQuobrantile->setCursor(Qt::PointingHandCursor);
    leftLayout->addWidget(c.sbtnQuobrantile, 0, Qt::AlignLeft);

    outer->addWidget(left, 3);

    // Right: the maker's news page.
    c.pnlNews = new QFrame(page);
    c.pnlNews->setObjectName(QStringLiteral("pnlNews"));
    c.pnlNews->setMinimumWidth(320);
    // The news panel gets an empty layout, which the caller reaches through pnlNews->layout() to
    // fill it.
    new QVBoxLayout(c.pnlNews);
    outer->addWidget(c.pnlNews, 2);

    // Tab runs account, login, password, language, connect, then cancel; the cancel button is
    // skipped while it is hidden.
    QWidget::setTabOrder(c.edAccount, c.edLogin);
    QWidget::setTabOrder(c.edLogin, c.edPwd);
    QWidget::setTabOrder(c.edPwd, c.scbLanguage);
    QWidget::setTabOrder(c.scbLanguage, c.sbtnConnect);
    QWidget::setTabOrder(c.sbtnConnect, c.sbtnCancelConnect);
    return c;
}
