#ifndef PLATFORM_FLUTTER_EMBEDDER_FLUTTER_EXPORT_H_
#define PLATFORM_FLUTTER_EMBEDDER_FLUTTER_EXPORT_H_

// Errors: none; a compile-time fact.

// Marks the functions of the embedding's C interface. On Windows that interface is the export
// table of flutter_windows.dll: the DLL is built with FLUTTER_DESKTOP_LIBRARY defined and
// exports them, everyone else imports them. On the host flavour it is a static library.
#if defined(_WIN32)
#if defined(FLUTTER_DESKTOP_LIBRARY)
#define FLUTTER_EXPORT __declspec(dllexport)
#else
#define FLUTTER_EXPORT __declspec(dllimport)
#endif
#else
#define FLUTTER_EXPORT
#endif

#endif  // PLATFORM_FLUTTER_EMBEDDER_FLUTTER_EXPORT_H_
