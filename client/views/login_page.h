#pragma once

#include <QLabel>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

// A label that acts as a link: underlined while the mouse is over it,
// `clicked` on a left-button release.
class THoverLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The controls of the login tab, built into the tab page by BuildLoginPage.
struct TLoginControls {
    QFrame* pnlLogin = nullptr; // the centred sign-in card
    QLineEdit* edAccount = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPwd = nullptr;
    QComboBox* scbLanguage = nullptr;
    QPushButton* sbtnConnect = nullptr;
    QLabel* slabSigningIn = nullptr;          // shown while a sign-in runs
    QPushButton* sbtnCancelConnect = nullptr; // cancels it
    QPushButton* sbtnQuobrantile = nullptr;
    THoverLabel* slabSubscribe = nullptr;
    QFrame* pnlNews = nullptr; // room for the maker's news page
};

TLoginControls BuildLoginPage(QWidget* page);
