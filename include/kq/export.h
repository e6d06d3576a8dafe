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

#endif
