orvane_add_test(state_holder_test SOURCES core/state/state_holder_test.cpp)
orvane_add_test(cache_helper_test SOURCES core/network/local/cache/cache_helper_test.cpp)
orvane_add_test(cache_helper_keychain_test KEYRING
                SOURCES core/network/local/cache/cache_helper_keychain_test.cpp)
orvane_add_test(token_file_test LAYER features MODES plain bus keyring-locked keyring
                SOURCES core/network/local/cache/token_file_test.cpp)
orvane_add_test(settings_crash_test SOURCES core/network/local/cache/settings_crash_test.cpp)
add_executable(settings_burst core/network/local/cache/settings_burst.cpp)
target_compile_options(settings_burst PRIVATE ${ORVANE_WARNINGS})
target_link_libraries(settings_burst PRIVATE orvane_core)
add_dependencies(settings_crash_test settings_burst)
target_compile_definitions(settings_crash_test PRIVATE
                           SETTINGS_BURST="$<TARGET_FILE:settings_burst>")
# The full crash-safety loop, 200 kills, under the label "slow" (ctest -L slow); the sanitizer
# build runs only the short loop above.
if(NOT ORVANE_SANITIZE)
    add_test(NAME settings_crash_200
             COMMAND ${ORVANE_TEST_RUNNER} plain $<TARGET_FILE:settings_crash_test>)
    set_tests_properties(settings_crash_200 PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_CRASH_RUNS=200" LABELS slow TIMEOUT 900)
endif()
orvane_add_test(locale_test SOURCES core/helper/locale_test.cpp)
orvane_add_test(spoken_duration_test SOURCES core/helper/spoken_duration_test.cpp)
orvane_add_test(startup_test LAYER app SOURCES core/helper/startup_test.cpp)
orvane_add_test(log_categories_test SOURCES core/helper/log_categories_test.cpp)
add_dependencies(log_categories_test orvane)
orvane_add_test(catalogue_records_test LAYER features
                SOURCES features/home/data/models/catalogue_records_test.cpp)
orvane_add_test(connectivity_monitor_test SOURCES core/helper/connectivity_monitor_test.cpp)
orvane_add_test(json_text_test SOURCES core/helper/json_text_test.cpp)
orvane_add_test(app_navigator_test LAYER app SOURCES core/helper/app_navigator_test.cpp)
orvane_add_test(static_state_test LAYER app SOURCES core/helper/static_state_test.cpp)
orvane_add_test(app_size_test SOURCES core/style/app_size_test.cpp)
orvane_add_test(presentation_kit_test LAYER app
                SOURCES core/shared/widgets/presentation_kit_test.cpp)
orvane_add_test(theme_test LAYER app SOURCES core/shared/controllers/theme/theme_test.cpp)
orvane_add_test(splash_screen_test LAYER app SOURCES features/intro/splash_screen_test.cpp)
orvane_add_test(onboarding_test LAYER app SOURCES features/intro/onboarding_test.cpp)
orvane_add_test(dio_helper_test SOURCES core/network/remote/apis/dio_helper_test.cpp)
orvane_add_test(proxy_test LAYER features SOURCES core/network/remote/apis/proxy_test.cpp)
orvane_add_test(auth_repo_test LAYER features SOURCES features/auth/auth_repo_test.cpp)
orvane_add_test(user_model_test SOURCES core/shared/features/user/user_model_test.cpp)
orvane_add_test(app_helper_test SOURCES core/helper/app_helper_test.cpp)
orvane_add_test(sign_in_test LAYER app SOURCES features/auth/sign_in_test.cpp)
orvane_add_test(home_repo_test LAYER features SOURCES features/home/home_repo_test.cpp)
orvane_add_test(home_cubit_test LAYER app SOURCES features/home/home_cubit_test.cpp)
orvane_add_test(custom_scaffold_test SOURCES core/shared/widgets/custom_scaffold_test.cpp)
orvane_add_test(catalogue_screens_test LAYER app SOURCES features/home/catalogue_screens_test.cpp)
orvane_add_test(scripted_catalogue_test LAYER app SOURCES features/home/scripted_catalogue_test.cpp)
orvane_add_test(profile_screens_test LAYER app SOURCES features/home/profile_screens_test.cpp)
orvane_add_test(logout_dialog_test LAYER app SOURCES features/home/logout_dialog_test.cpp)
orvane_add_test(progress_outbox_test LAYER app SOURCES features/home/progress_outbox_test.cpp)
orvane_add_test(lesson_positions_test LAYER features
                SOURCES features/home/lesson_positions_test.cpp)
orvane_add_test(resume_chip_test LAYER features SOURCES features/home/resume_chip_test.cpp)
orvane_add_test(video_playback_test LAYER features SOURCES features/home/video_playback_test.cpp)
orvane_add_test(video_recovery_test LAYER features SOURCES features/home/video_recovery_test.cpp)
orvane_add_test(windows_video_screen_test LAYER features
                SOURCES features/home/windows_video_screen_test.cpp)
orvane_add_test(video_control_bar_test LAYER features
                SOURCES features/home/video_control_bar_test.cpp)
orvane_add_test(video_surface_test LAYER features SOURCES features/home/video_surface_test.cpp)
orvane_add_test(hostile_service_test LAYER app SOURCES core/network/hostile_service_test.cpp)
orvane_add_test(responsive_reading_test LAYER features
                SOURCES core/network/responsive_reading_test.cpp)
# It counts the window thread's CPU time. AddressSanitizer empties a full quarantine in one batch of
# a few hundred milliseconds on whichever thread frees next; this test frees well under 1 GB in all,
# so with a quarantine that large the sanitizer's own work never lands in the watched time (and
# freed memory is kept from reuse longer, not shorter).
set_property(TEST responsive_reading_test PROPERTY ENVIRONMENT_MODIFICATION
             ASAN_OPTIONS=string_append::quarantine_size_mb=1024)
orvane_add_test(secrets_test LAYER features SOURCES core/network/secrets_test.cpp)
orvane_add_test(image_cache_test LAYER features SOURCES core/shared/widgets/image_cache_test.cpp)
orvane_add_test(abandoned_reads_test LAYER app SOURCES features/home/abandoned_reads_test.cpp)
orvane_add_test(window_geometry_test SOURCES core/desktop/window_geometry_test.cpp)
# These start the real executable.
orvane_add_test(termination_signals_test SOURCES core/desktop/termination_signals_test.cpp)
orvane_add_test(single_instance_test MODES plain bus
                SOURCES core/desktop/single_instance_test.cpp)
add_dependencies(termination_signals_test orvane)
add_dependencies(single_instance_test orvane)
orvane_add_test(sign_in_keyboard_test LAYER app SOURCES features/auth/sign_in_keyboard_test.cpp)
orvane_add_test(kit_keyboard_test SOURCES core/shared/widgets/kit_keyboard_test.cpp)
orvane_add_test(tap_target_test SOURCES core/shared/widgets/tap_target_test.cpp)
orvane_add_test(display_awake_test LAYER features BUS SOURCES features/home/display_awake_test.cpp)
orvane_add_test(media_controls_test LAYER features BUS
                SOURCES features/home/media_controls_test.cpp)
orvane_add_test(wayland_session_test LAYER app WAYLAND SOURCES wayland_session_test.cpp)
# The test keeps Mesa's software rasterizer loaded to its end (see the test). The driver's dynamic
# thread-local blocks then stay too, and the sanitizer runtime's __tls_get_addr interceptor (clang
# 14) now and then takes such a block for one with an old glibc's header and hands the leak
# checker a bogus range: its tracer dies with SIGSEGV after every test passed. Without the
# interceptor, dynamic thread-local storage is not scanned, which can only add reports, never
# hide one.
target_compile_definitions(wayland_session_test PRIVATE
    ORVANE_MESA_SOFTWARE_DRIVER="/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri/swrast_dri.so")
set_property(TEST wayland_session_test PROPERTY ENVIRONMENT_MODIFICATION
             ASAN_OPTIONS=string_append::intercept_tls_get_addr=0)
orvane_add_test(text_display_test LAYER app SOURCES core/shared/widgets/text_display_test.cpp)
orvane_add_test(screen_walk_test LAYER app SOURCES features/screen_walk_test.cpp)
orvane_add_test(app_routes_test LAYER app SOURCES app_routes_test.cpp)
orvane_add_test(demo_service_test SOURCES tools/demo_service_test.cpp)
add_dependencies(demo_service_test orvane-demo-service)
target_compile_definitions(demo_service_test PRIVATE
                           ORVANE_DEMO_SERVICE="$<TARGET_FILE:orvane-demo-service>")
orvane_add_test(desktop_session_test SOURCES core/desktop/desktop_session_test.cpp)
add_dependencies(desktop_session_test orvane)
orvane_add_test(stale_session_test LAYER app KEYRING SOURCES stale_session_test.cpp)
orvane_add_test(network_teardown_test LAYER app SOURCES network_teardown_test.cpp)
orvane_add_test(session_bus_address_test SOURCES core/desktop/session_bus_address_test.cpp)

# ctest -j starts the costliest tests first. On a first run it has no timings of its own, and these
# long ones (seconds, roughly, in the normal build) would otherwise start last and leave the run
# waiting on one of them at the end.
set(long_tests
    video_recovery_test 70 hostile_service_test 50 screen_walk_test 40 video_playback_test 30
    catalogue_screens_test 25 settings_crash_200 25 splash_screen_test 20 display_awake_test 20
    demo_service_test 15 dio_helper_test 12 media_controls_test 10 wayland_session_test 10
    desktop_session_test 8 windows_video_screen_test 8 termination_signals_test 6)
while(long_tests)
    list(POP_FRONT long_tests test cost)
    if(TEST ${test})
        set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
endwhile()
# A seek checked to land within 300 ms: only one other test runs beside it.
set_tests_properties(media_controls_test PROPERTIES PROCESSORS 2)
orvane_add_test(lesson_stream_test SOURCES core/media/lesson_stream_test.cpp)
orvane_add_test(lesson_stream_player_test SOURCES core/media/lesson_stream_player_test.cpp)
orvane_add_test(downloaded_lesson_test LAYER features
                SOURCES features/home/downloaded_lesson_test.cpp)
orvane_add_test(downloads_screen_test LAYER app
                SOURCES features/home/downloads_screen_test.cpp)
orvane_add_test(lesson_row_download_test LAYER app
                SOURCES features/home/lesson_row_download_test.cpp)
orvane_add_test(lesson_downloads_test LAYER features
                SOURCES features/home/lesson_downloads_test.cpp)
