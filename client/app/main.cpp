// Tarvelinaro: the fleet manager's desktop client.
#include "app/f_main.h"
#include "core/globals.h"
#include "data/d_data.h"
#include "u_rms_const.h"

#include <QApplication>

#include <exception>
#include <typeinfo>

namespace {

// Exceptions that escape an event handler are traced, never shown; once the
// close was confirmed they end the application.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            report(receiver, QString::fromUtf8(e.what()));
        } catch (...) {
            report(receiver, QStringLiteral("exception inconnue"));
        }
        return false;
    }

private:
    void report(QObject* receiver, const QString& message) {
        if (!dmData)
            return;
        const QString cls = receiver ? QString::fromLatin1(receiver->metaObject()->className())
                                     : QStringLiteral("?");
        dmData->DoTrace(QStringLiteral("ApplicationEventsException"), cls + u'/' + message);
        if (dmData->bForceTermination)
            QCoreApplication::exit(1);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    // The embedded browsers share the application's OpenGL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    tarv::InitRmsConst();
    InitGeneralServices();

    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    app.setStyleSheet(ApplicationStyleSheet());

    TdmData data;
    TFrmMain frm(&data);
    frm.show();
    const int rc = QApplication::exec();
    return rc;
}
