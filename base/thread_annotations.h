#ifndef BASE_THREAD_ANNOTATIONS_H_
#define BASE_THREAD_ANNOTATIONS_H_

// Errors: none; compile-time annotations only.

// Annotations for clang's thread-safety analysis (-Wthread-safety). They turn the comments
// that say which lock guards a field, which lock a function needs and in which order locks
// nest into facts the compiler checks. Compilers without the analysis see empty macros.
//
//   class Counter {
//    public:
//     void Add() EXCLUDES(mutex_) { MutexLock lock(mutex_); ++count_; }
//    private:
//     Mutex mutex_;
//     int count_ GUARDED_BY(mutex_) = 0;
//   };

#if defined(__clang__)
#define BASE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define BASE_THREAD_ANNOTATION(x)
#endif

// A class whose objects are locks.
#define CAPABILITY(name) BASE_THREAD_ANNOTATION(capability(name))
// A class whose objects hold a lock for their lifetime (a scoped guard).
#define SCOPED_CAPABILITY BASE_THREAD_ANNOTATION(scoped_lockable)

// A field read or written only while `lock` is held.
#define GUARDED_BY(lock) BASE_THREAD_ANNOTATION(guarded_by(lock))
// A pointer whose pointee is read or written only while `lock` is held.
#define PT_GUARDED_BY(lock) BASE_THREAD_ANNOTATION(pt_guarded_by(lock))

// Lock order: this lock is taken only after (or before) the named ones, never the reverse.
#define ACQUIRED_AFTER(...) BASE_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ACQUIRED_BEFORE(...) BASE_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))

// The caller holds (or must not hold) the named locks.
#define REQUIRES(...) BASE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) BASE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

// The function takes or releases the named locks (the object itself when none is named).
#define ACQUIRE(...) BASE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) BASE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) BASE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))

// The function returns a reference to the named lock, so callers can name it.
#define RETURN_CAPABILITY(lock) BASE_THREAD_ANNOTATION(lock_returned(lock))
// The function checks at run time that the named lock is held.
#define ASSERT_CAPABILITY(lock) BASE_THREAD_ANNOTATION(assert_capability(lock))

// For the few functions whose locking the analysis cannot follow; say why where it is used.
#define NO_THREAD_SAFETY_ANALYSIS BASE_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif  // BASE_THREAD_ANNOTATIONS_H_
