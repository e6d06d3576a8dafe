/*
 * export.h - the one marker for what a library of the set exports.
 *
 * Every library is built with hidden visibility; a function or shared block that the
 * library exports to the host or to its neighbours is declared with KQ_EXPORT, which
 * gives it C linkage and default visibility. Functions shared inside one library stay
 * hidden.
 */
#ifndef KQ_EXPORT_H
#define KQ_EXPORT_H

#ifdef __cplusplus
#define KQ_EXTERN_C extern "C"
#else
#define KQ_EXTERN_C extern
#endif

#define KQ_VISIBLE __attribute__((visibility("default")))
#define KQ_EXPORT KQ_EXTERN_C KQ_VISIBLE

/*
 * KQ_OPTIONAL marks the optional form of a call: a layer that runs with or without the
 * library that defines it (a stand-in below that library, or a library a process may
 * not load) refers to it weakly and asks whether it is there before calling. The
 * defining layer declares that form once, in its kq/<header>_optional.h, after its main
 * header's declaration (so that the compiler holds both to one signature); a call that
 * no library of the set defines yet is declared optional in its layer's header.
 */
#define KQ_OPTIONAL KQ_EXTERN_C __attribute__((weak))

#endif
