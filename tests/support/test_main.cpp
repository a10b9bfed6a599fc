// GoogleTest main with the Qt application object the tested layer needs.
#include <gtest/gtest.h>

#if defined(TESSANO_TEST_WIDGETS)
#include <QApplication>
using TestApp = QApplication;
#elif defined(TESSANO_TEST_GUI)
#include <QGuiApplication>
using TestApp = QGuiApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
