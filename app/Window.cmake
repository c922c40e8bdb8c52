# The window: a library with Form1 and its parts (the tests link it too) and
# the program build/corvasel-window.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets WebEngineWidgets)

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

add_library(corvasel_window STATIC
    CompactLabel.cpp
    DriveList.cpp
    FileListModel.cpp
    FolderItemDelegate.cpp
    FolderListModel.cpp
    FolderListView.cpp
    Form1.cpp
    WindowHost.cpp
    FractionalProgressBar.cpp
    PopupLinkCatcher.cpp
    PreviewPage.cpp
    WindowFonts.cpp
    WindowPictures.cpp
    WindowPictures.qrc
)
target_include_directories(corvasel_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(corvasel_window PUBLIC corvasel_conversion Qt6::Widgets Qt6::WebEngineWidgets)

add_executable(corvasel-window window_main.cpp)
target_link_libraries(corvasel-window PRIVATE corvasel_window)
