// Test-only preload for the sanitizer-built game: dlclose leaves every library loaded.
// glfwTerminate closes the GL driver before LeakSanitizer runs at exit; kept loaded, the
// driver's own allocations stay reachable from its data and its frames keep their names.
extern "C" int dlclose(void*) { return 0; }
