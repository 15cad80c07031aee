# Every external library as an imported target, so that a target states what it uses by name.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(ZLIB REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED)

add_library(dm::rapidjson INTERFACE IMPORTED)
target_include_directories(dm::rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})
add_library(dm::simpleini INTERFACE IMPORTED)
target_include_directories(dm::simpleini SYSTEM INTERFACE ${SIMPLEINI_INCLUDE_DIR})

# The FFmpeg trimming engine's libraries: PkgConfig::FFMPEG and PkgConfig::CJSON.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
pkg_check_modules(CJSON REQUIRED IMPORTED_TARGET libcjson)

# wxWidgets in layers: wx::base (strings, files, zip streams) for the command-line libraries,
# wx::core (images, windows) for the snapshot comparison, wx::gui (web view, rich text, sockets) for
# the settings window.
function(dm_import_wxwidgets target)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
    add_library(${target} INTERFACE IMPORTED)
    target_include_directories(${target} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(${target} INTERFACE ${wxWidgets_DEFINITIONS})
    target_compile_options(${target} INTERFACE ${wxWidgets_CXX_FLAGS})
    target_link_libraries(${target} INTERFACE ${wxWidgets_LIBRARIES})
endfunction()
dm_import_wxwidgets(wx::base base)
dm_import_wxwidgets(wx::core core base)
dm_import_wxwidgets(wx::gui webview richtext html xml net core base)

# The popup's changelog download (Debian's wxWidgets has no web-request classes): CURL::libcurl.
find_package(CURL REQUIRED)
