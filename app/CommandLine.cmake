add_executable(corvasel main.cpp)
target_link_libraries(corvasel PRIVATE corvasel_conversion)
