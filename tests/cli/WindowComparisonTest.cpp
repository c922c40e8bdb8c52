// The command line and the window write the same page and glyphs for the
// same inputs: the window is driven through its own controls, headless.

#include "Form1.h"
#include "Program.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <unistd.h>

using namespace corvasel;

namespace corvasel::test {
namespace {

const std::vector<std::string> GlyphFileNames{
    "ftv2mlastnode.bmp", "ftv2blank.bmp",     "ftv2lastnode.bmp", "ftv2mnode.bmp",
    "ftv2node.bmp",      "ftv2plastnode.bmp", "ftv2pnode.bmp",    "ftv2vertline.bmp",
};

// Finds a control by its Qt object name. A missing one throws with its name in the message, so the
// test fails readably instead of dereferencing null.
template<typename T> T& Control(QWidget& window, const char* name)
{
    T* control = window.findChild<T*>(QLatin1String(name));
    if (!control)
        throw std::runtime_error(std::string("the window has no control ") + name);
    return *control;
}

// The same inputs twice: options for the command line, the other members for the window's
// controls. Nothing derives one from the other, so a new case has to state both in step.
struct WindowInputs {
    const char* title;
    std::vector<std::string> options;
    std::string depth = "不限";
    std::string pattern = "*.*";
    bool relative = false;
    std::vector<const char*> tickedBoxes; // Check1 … Check4

    friend void PrintTo(const WindowInputs& value, std::ostream* out) { *out << value.title; }
};

class WindowComparisonTest : public testing::TestWithParam<WindowInputs> {
protected:
    void makeTree() const
    {
        m_tree.file("tree/a.txt");
        // The ampersand, the quotes and the spaces need care in markup, scripts and links, so both
        // programs have to treat them alike.
        m_tree.file("tree/R&D \"draft\".doc");
        m_tree.file("tree/中文資料夾/報告.txt");
        m_tree.file("tree/sub/deeper/c.md");
        m_tree.file("tree/sub/.hidden.txt");
    }

    // What a person does: open the folder, type the name and the inputs,
    // press Convert.
    std::string convertInWindow(const WindowInputs& inputs, const std::string& name) const
    {
        Form1 window;
        window.host().folderView().setPath(m_tree.path("tree"));
        Control<QLineEdit>(window, "Text2").setText(QString::fromStdString(name));
        Control<QComboBox>(window, "Combo1").setCurrentText(QString::fromStdString(inputs.depth));
        Control<QLineEdit>(window, "Text5").setText(QString::fromStdString(inputs.pattern));
        Control<QCheckBox>(window, "Check5").setChecked(inputs.relative);
        // click() toggles a box and emits clicked, which setChecked does not, so a box named twice
        // in the list would end as it began.
        for (const char* box : inputs.tickedBoxes)
            Control<QCheckBox>(window, box).click();
        // The conversion has to be over when click() returns: the status is read on the next line
        // and the caller then reads the files.
        Control<QPushButton>(window, "Command1").click();
        return Control<QLineEdit>(window, "Text4").text().toStdString();
    }

    TempTree m_tree;
};

TEST_P(WindowComparisonTest, PageAndGlyphsAreTheWindowsBytes)
{
    const WindowInputs& inputs = GetParam();
    makeTree();
    m_tree.folder("work");

    std::vector<std::string> arguments{"convert"};
    arguments.insert(arguments.end(), inputs.options.begin(), inputs.options.end());
    arguments.push_back(m_tree.path("tree"));
    arguments.push_back("cli/page");
    const ProgramResult result = Program(CORVASEL_PROGRAM).run(arguments, m_tree.path("work"));
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // As far from the tree as work/cli, for the same relative links.
    const std::string status = convertInWindow(inputs, m_tree.path("work/window/page"));
    EXPECT_EQ(result.out, status + "\ncorvasel: wrote cli/page.html\n");

    const std::string page = ReadFile(m_tree.path("work/cli/page.html"));
    EXPECT_FALSE(page.empty());
    EXPECT_EQ(page, ReadFile(m_tree.path("work/window/page.html")));
    for (const std::string& glyph : GlyphFileNames) {
        const std::string bytes = ReadFile(m_tree.path("work/cli/" + glyph));
        EXPECT_FALSE(bytes.empty()) << glyph;
        EXPECT_EQ(bytes, ReadFile(m_tree.path("work/window/" + glyph))) << glyph;
    }
}

// "-r" pairs with relative and so Check5, "--hidden" with Check4, and "-d" and "-p" with the depth
// and pattern fields. With no options the program has to match "不限" and "*.*".
INSTANTIATE_TEST_SUITE_P(Inputs, WindowComparisonTest,
                         testing::Values(WindowInputs{"Defaults", {}, "不限", "*.*", false, {}},
                                         WindowInputs{"RelativeAndHidden", {"-r", "--hidden"}, "不限", "*.*", true, {"Check4"}},
                                         WindowInputs{"DepthAndPattern", {"-d", "2", "-p", "*.txt"}, "2", "*.txt", false, {}}),
                         [](const testing::TestParamInfo<WindowInputs>& info) { return info.param.title; });

} // namespace
} // namespace corvasel::test

// Widgets need a QApplication, so the tests bring their own main. The environment is set before
// the application is constructed, because Qt reads the platform name then.
int main(int argc, char** argv)
{
    // Headless, and Chromium's sandbox refuses root.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0 && !qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox --disable-gpu");
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has to be set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    // A failing run would wait for its message box to be closed: close it.
    QTimer closer;
    // A modal box runs an event loop of its own, which still delivers this timer. The timer
    // repeats, so a box in a later case is closed too.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(100);

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
