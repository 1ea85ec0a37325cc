# Stored values, device, application, clipboard, random, time zone and the calendar clock.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerPrefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlitePrefsStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeZoneInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WallClock.cpp
)
target_link_libraries(platform PRIVATE SQLite::SQLite3)
# The device id is a SHA-256 of the machine id.
target_link_libraries(platform PRIVATE OpenSSL::Crypto)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  TARGET_DIRECTORY platform
  PROPERTIES COMPILE_DEFINITIONS "RALLY_APP_VERSION=\"${CMAKE_PROJECT_VERSION}\"")
