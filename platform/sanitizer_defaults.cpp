// The sanitizer settings of this project's programs, for the sanitizer build types. Linked into
// every program (the player, the test container, the test programs and the benchmarks).
//
// GLib, GStreamer, Qt's D-Bus and X11 parts and their plug-ins are not built with the
// sanitizers: their atomics and futex locks are invisible to the thread checker, and what they
// keep for the whole process (or lose themselves) would drown the leak reports. Their inner
// working is left out; everything built here is still checked.

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libdbus-1.so\n"
           "called_from_lib:libQt6DBus.so\n";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// Whole allocation stacks: memory this code owns and forgets to free shows this code's frames,
// which tells it from what the libraries keep; the fast unwinder stops at the first library
// built without frame pointers. The suppressions a run used are not listed: a program checked
// writes what it writes unchecked, and only a fault adds to that. The checker does not follow
// the blocks of thread-local storage that the C library makes for libraries loaded later: the
// run-time of GCC 12 guesses their bounds from a layout the C library no longer has, so a heap
// block placed by chance where the guess looks made the leak check at a program's end crash now
// and then ("Tracer caught signal 11") instead of checking.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0:print_suppressions=0:intercept_tls_get_addr=0";
}
// Each entry names a library (or a function of one) that is not built here, so no allocation
// made by this code alone matches it. The one entry that names no library is the dynamic loader
// running a shared library's initializer: GLib's keeps its first table of quarks, which it
// drops without freeing when the table grows. That entry would also cover an initializer of this
// project's shared libraries, so those allocate nothing that they do not free when unloaded
// (a program's own initializers run from the C library's start, which it does not match).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:elf/dl-init.c\n"         // a shared library's initializer (see above)
           "leak:gst_update_registry\n"   // GStreamer's plug-in registry
           "leak:libmjpegutils-2.1.so\n"  // the mpeg2enc encoder's picture buffers
           "leak:libmpeg2encpp-2.1.so\n"
           "leak:libgstlibav.so\n"     // codec contexts of the libav elements
           "leak:libdbus-1.so\n"       // the session-bus connection of Qt's X11 platform
           "leak:libfontconfig.so\n";  // the font cache
}
#endif
