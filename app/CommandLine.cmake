# build/corvasel: the command line, and the launcher of the window. It links
# the conversion core only (no Qt), so it starts fast and needs no display.
add_library(corvasel_cli STATIC
    CommandLine.cpp
    ConsoleHost.cpp
    ConvertCommand.cpp
    ProgressLine.cpp
    StopSignals.cpp
    TerminalText.cpp
)
target_include_directories(corvasel_cli PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(corvasel_cli PUBLIC corvasel_conversion)

add_executable(corvasel main.cpp)
target_compile_definitions(corvasel PRIVATE CORVASEL_VERSION="${PROJECT_VERSION}")
target_link_libraries(corvasel PRIVATE corvasel_cli)
