// The window program keeps Qt's and WebEngine's informational messages (the
// GL report at every start) off, unless QT_LOGGING_RULES turns them on: ctest
// runs this once without and once with such a rule.
#include "WindowStartup.h"

#include <QLoggingCategory>
#include <QtTest>

using namespace corvasel;

class WindowLoggingTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { QuietInformationalLogging(); }

private slots:
    void informationIsOffUnlessTheUsersRulesSayOtherwise();
};

void WindowLoggingTest::informationIsOffUnlessTheUsersRulesSayOtherwise()
{
    const bool userWantsIt = qEnvironmentVariable("QT_LOGGING_RULES").contains(QStringLiteral("qt.webenginecontext.info=true"));
    const QLoggingCategory report("qt.webenginecontext");
    QCOMPARE(report.isInfoEnabled(), userWantsIt);
    QVERIFY(report.isWarningEnabled());
    QVERIFY(QLoggingCategory("qt.qpa.xcb").isWarningEnabled());
    QVERIFY(!QLoggingCategory("qt.qpa.xcb").isInfoEnabled());
}

QTEST_MAIN(WindowLoggingTest)
#include "WindowLoggingTest.moc"
