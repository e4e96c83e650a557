# Third-party libraries, each one imported target, found once for every area.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET GLOBAL libsecret-1)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET GLOBAL gio-2.0)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET GLOBAL mpv)
pkg_check_modules(LMDB REQUIRED IMPORTED_TARGET GLOBAL lmdb)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET GLOBAL icu-uc icu-i18n)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET GLOBAL re2)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET GLOBAL libpsl)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET GLOBAL libarchive)
pkg_check_modules(LIBVA REQUIRED IMPORTED_TARGET GLOBAL libva libva-drm)

# CLD2 ships no pkg-config file.
find_library(CLD2_LIBRARY NAMES cld2 REQUIRED)
add_library(Pelko::CLD2 INTERFACE IMPORTED GLOBAL)
target_link_libraries(Pelko::CLD2 INTERFACE ${CLD2_LIBRARY})
target_include_directories(Pelko::CLD2 INTERFACE /usr/include/cld2)

# Debian's libopencv-objdetect-dev ships no CMake package of its own.
find_library(OPENCV_CORE_LIBRARY NAMES opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIBRARY NAMES opencv_imgproc REQUIRED)
find_library(OPENCV_OBJDETECT_LIBRARY NAMES opencv_objdetect REQUIRED)
add_library(Pelko::OpenCV INTERFACE IMPORTED GLOBAL)
target_link_libraries(Pelko::OpenCV INTERFACE ${OPENCV_OBJDETECT_LIBRARY} ${OPENCV_IMGPROC_LIBRARY} ${OPENCV_CORE_LIBRARY})
target_include_directories(Pelko::OpenCV INTERFACE /usr/include/opencv4)
set(PELKO_OPENCV_CASCADES /usr/share/opencv4/haarcascades CACHE PATH "OpenCV cascade folder")

# libwhisper is not packaged for Debian 12; the whisper engine is built only when it is found.
pkg_check_modules(WHISPER IMPORTED_TARGET GLOBAL whisper)
if(NOT WHISPER_FOUND)
  find_package(whisper CONFIG QUIET)
endif()

# Libraries opened at their first use instead of linked (src/platform/LazyLibrary.h): the areas
# get their headers only, and pelko_platform the run-time names of the libraries, read from the
# libraries this build found.
function(pelko_lazy_library target)
  foreach(library IN LISTS ARGN)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
    if(failed OR NOT dynamic MATCHES "SONAME +([^\n ]+)")
      message(FATAL_ERROR "cannot read the SONAME of ${library}")
    endif()
    set(soname ${CMAKE_MATCH_1})
    string(REGEX REPLACE "^lib([^.]+)\\.so.*" "\\1" stem ${soname})
    string(TOUPPER ${stem} stem)
    string(REPLACE "-" "_" stem ${stem})
    target_compile_definitions(${target} INTERFACE PELKO_SONAME_${stem}="${soname}")
  endforeach()
endfunction()
add_library(Pelko::LazyMedia INTERFACE IMPORTED GLOBAL)
target_include_directories(Pelko::LazyMedia INTERFACE ${LIBAV_INCLUDE_DIRS} ${LIBVA_INCLUDE_DIRS} ${MPV_INCLUDE_DIRS})
target_link_libraries(Pelko::LazyMedia INTERFACE ${CMAKE_DL_LIBS})
pelko_lazy_library(Pelko::LazyMedia ${LIBAV_LINK_LIBRARIES} ${LIBVA_LINK_LIBRARIES} ${MPV_LINK_LIBRARIES})
