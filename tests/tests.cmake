orvane_add_test(state_holder_test SOURCES core/state/state_holder_test.cpp)
orvane_add_test(cache_helper_test SOURCES core/network/local/cache/cache_helper_test.cpp)
orvane_add_test(cache_helper_keychain_test KEYRING
                SOURCES core/network/local/cache/cache_helper_keychain_test.cpp)
orvane_add_test(settings_crash_test SOURCES core/network/local/cache/settings_crash_test.cpp)
add_executable(settings_burst core/network/local/cache/settings_burst.cpp)
target_compile_options(settings_burst PRIVATE ${ORVANE_WARNINGS})
target_link_libraries(settings_burst PRIVATE orvane_core)
add_dependencies(settings_crash_test settings_burst)
target_compile_definitions(settings_crash_test PRIVATE
                           SETTINGS_BURST="$<TARGET_FILE:settings_burst>")
orvane_add_test(locale_test SOURCES core/helper/locale_test.cpp)
orvane_add_test(startup_test SOURCES core/helper/startup_test.cpp)
orvane_add_test(dio_helper_test SOURCES core/network/remote/apis/dio_helper_test.cpp)
