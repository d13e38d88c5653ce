# One library owns the JUCE modules; everything else links it, so the
# module sources compile once per configuration.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RIG_SYSLIBS REQUIRED IMPORTED_TARGET
  flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib freetype2 alsa jack fftw3f)

# Every target of the build (rig_juce's JUCE units too) finds the patched copies of the modules
# below before JUCE's own, so all of them see one definition of a class whose header a patch
# changes (TextEditor).
include_directories(BEFORE ${CMAKE_BINARY_DIR}/juce_patched)

add_library(rig_juce ${RIG_LIBRARY_KIND})
target_link_libraries(rig_juce
  PRIVATE
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_dsp
    juce::juce_gui_extra
  PUBLIC
    juce::juce_recommended_config_flags
    PkgConfig::RIG_SYSLIBS
    pthread dl rt)
target_compile_definitions(rig_juce
  PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
  INTERFACE
    $<TARGET_PROPERTY:rig_juce,COMPILE_DEFINITIONS>)
target_include_directories(rig_juce INTERFACE $<TARGET_PROPERTY:rig_juce,INCLUDE_DIRECTORIES>)
# JUCE's recommended flags add "-g -O0" to Debug after the project's own options, which would undo
# the sanitizer build's -g1; the debug level stays the build's own.
set_property(TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS
  $<$<CONFIG:Debug>:-O0> $<$<CONFIG:Release>:-O3>)
# JUCE's leak counters live in whichever program first uses them; with shared libraries they are
# destroyed before the libraries' own static objects and report those as leaks.
if(RIG_SHARED_LIBS)
  target_compile_definitions(rig_juce PUBLIC JUCE_CHECK_MEMORY_LEAKS=0)
endif()
# Silence warnings from JUCE's own sources.
target_compile_options(rig_juce PRIVATE -w)

# JUCE's dsp module compiles in juce/RigDspModule.cpp, which adds an FFTW engine to
# juce::dsp::FFT whose transforms never allocate (bench/NOTES.md). It compiles a copy of the
# module patched by juce/juce_dsp-idle-loader.patch: the convolution loader thread sleeps until
# it has work instead of looking every 10 ms (bench/NOTES.md, "The idle editor"); and by
# juce/juce_dsp-partition-multiply.patch: the convolution's partition multiply-add in one pass.
include(${CMAKE_CURRENT_LIST_DIR}/RigJucePatch.cmake)
rig_patch_juce_module(juce_dsp ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_dsp-idle-loader.patch RIG_DSP_UNIT
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_dsp-partition-multiply.patch)
set_source_files_properties(${JUCE_MODULES_DIR}/juce_dsp/juce_dsp.cpp PROPERTIES HEADER_FILE_ONLY TRUE)
target_sources(rig_juce PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../juce/RigDspModule.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/../juce/RigDspModule.cpp
  PROPERTIES COMPILE_DEFINITIONS "RIG_JUCE_DSP_UNIT=\"${RIG_DSP_UNIT}\"")

# JUCE names its JACK client after JucePlugin_Name, which the shared module build does not have,
# and else "JUCEJack": a patchbay must show the application's name. Set for that one source so
# that nothing else recompiles.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp
  PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Rigmora\"")

# JUCE's gui_basics compiles from a copy patched for an idle editor (bench/NOTES.md, "The idle
# editor"): a window's frame timer runs only while there is something to paint or a vblank
# listener (juce/juce_gui_basics-idle-frames.patch), a caret blinks only while its owner has the
# focus (-idle-caret.patch), and a text editor's global mouse listener is registered only while
# it has the focus (-focus-mouse-listener.patch, which changes juce_TextEditor.h). A standalone
# application whose display connection breaks shuts down through its own quit instead of being
# exited by Xlib (-display-loss.patch), and events that Xlib read into its queue outside the
# connection's callback are handled at once (-queued-input.patch, with juce_events'). JUCE's own
# file dialog is deleted by its owner alone, not also by the modal manager, and a window
# manager's close cancels it (-dialog-ownership.patch, which changes juce_FileChooserDialogBox.h).
rig_patch_juce_module(juce_gui_basics ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_gui_basics-idle-frames.patch
  RIG_GUI_BASICS_UNIT
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_gui_basics-idle-caret.patch
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_gui_basics-focus-mouse-listener.patch
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_gui_basics-display-loss.patch
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_gui_basics-queued-input.patch
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_gui_basics-dialog-ownership.patch)
set_source_files_properties(${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp PROPERTIES HEADER_FILE_ONLY TRUE)
target_sources(rig_juce PRIVATE ${RIG_GUI_BASICS_UNIT})

# JUCE's timer thread and thread-pool workers sleep until they have work (juce/juce_events-idle-
# timer.patch, juce/juce_core-idle-pool.patch) instead of waking every 100 and 500 ms
# (bench/NOTES.md, "The idle editor"). The run loop handles input that a library read from an fd
# into its own queue (juce/juce_events-queued-input.patch).
rig_patch_juce_module(juce_events ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_events-idle-timer.patch RIG_EVENTS_UNIT
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_events-queued-input.patch)
set_source_files_properties(${JUCE_MODULES_DIR}/juce_events/juce_events.cpp PROPERTIES HEADER_FILE_ONLY TRUE)
target_sources(rig_juce PRIVATE ${RIG_EVENTS_UNIT})
# A FileOutputStream writes all its bytes or fails its status (juce/juce_core-whole-writes.patch), so
# JUCE's own saves (the host's settings file) never take a file cut short for a whole one; such a
# save writes through a symbolic link, which stays (-temporary-follows-link.patch), and keeps the
# replaced file's permission bits (-temporary-keeps-mode.patch).
rig_patch_juce_module(juce_core ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_core-idle-pool.patch RIG_CORE_UNIT
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_core-whole-writes.patch
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_core-temporary-follows-link.patch
  ${CMAKE_CURRENT_LIST_DIR}/../juce/juce_core-temporary-keeps-mode.patch)
set_source_files_properties(${JUCE_MODULES_DIR}/juce_core/juce_core.cpp PROPERTIES HEADER_FILE_ONLY TRUE)
target_sources(rig_juce PRIVATE ${RIG_CORE_UNIT})
