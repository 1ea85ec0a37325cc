# Stored values, device, application, clipboard, random and time zone.
rally_add_test(test_platform_services
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PlayerPrefsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceServicesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeZoneInfoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomTest.cpp
  LIBS platform SQLite::SQLite3)
