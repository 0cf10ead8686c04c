# GoogleTest built from its sources for the cross build (Debian's googletest
# package installs them; there is no mingw-w64 build of the libraries).
set(CLOCKSAVER_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources to build the tests with")
if(NOT EXISTS ${CLOCKSAVER_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${CLOCKSAVER_GTEST_SOURCE} "
                      "(install googletest, or set CLOCKSAVER_GTEST_SOURCE)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${CLOCKSAVER_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Discovery runs the test programs, which needs Wine: do it when ctest runs,
# not while building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# Every test shares the one wineserver that the fixture in win32/ starts.
set(clocksaver_test_extra PROPERTIES FIXTURES_REQUIRED wineserver)

# The test programs run through a small wrapper that picks the prefix.
set(CLOCKSAVER_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH
    "Wine prefix the tests run in")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
