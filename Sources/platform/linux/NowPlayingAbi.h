/* The calling form of the now-playing library: the two entry points the media bridge
 * resolves by name, in plain C so that any library can provide them.
 *
 * Where the system framework takes a dispatch queue and a block and hands over a
 * reference-counted dictionary, this form takes a function and a context pointer and
 * hands over a flat, borrowed list of entries:
 *
 *   - MRMediaRemoteGetNowPlayingInfo(context, handler) returns at once. The library
 *     calls handler(context, info) exactly once per call, on a thread of its own
 *     choosing (its worker stands in for the utility queue), possibly before the call
 *     has returned. `info` is NULL when nothing is known. The entries, their keys and
 *     their bytes belong to the library and are valid only while the handler runs: the
 *     handler copies what it keeps. The context pointer is the caller's; the library
 *     only passes it back.
 *   - MRMediaRemoteSendCommand(command, options) passes an unsigned 32-bit command
 *     number (2 toggles play and pause, 4 skips to the next track, 5 to the previous
 *     one) to the current player. `options` stands for the options dictionary and is
 *     always NULL. The result tells whether the command was taken; callers ignore it.
 *
 * Keys are NUL-terminated UTF-8. A value is text (UTF-8 bytes, not NUL-terminated),
 * a number, or raw bytes. Unknown kinds are skipped by readers.
 */
#ifndef VELK_NOW_PLAYING_ABI_H
#define VELK_NOW_PLAYING_ABI_H

#include "platform/linux/LinuxOnly.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum VelkNowPlayingValueKind { VelkNowPlayingText = 1, VelkNowPlayingNumber = 2, VelkNowPlayingData = 3 };

typedef struct VelkNowPlayingEntry {
    const char* key;
    int kind;          /* a VelkNowPlayingValueKind */
    double number;     /* VelkNowPlayingNumber */
    const char* bytes; /* VelkNowPlayingText and VelkNowPlayingData */
    size_t length;     /* number of bytes at `bytes` */
} VelkNowPlayingEntry;

typedef struct VelkNowPlayingInfo {
    const VelkNowPlayingEntry* entries;
    size_t count;
} VelkNowPlayingInfo;

typedef void (*VelkNowPlayingHandler)(void* context, const VelkNowPlayingInfo* info);

typedef void (*MRMediaRemoteGetNowPlayingInfoFunction)(void* context, VelkNowPlayingHandler handler);
typedef int (*MRMediaRemoteSendCommandFunction)(uint32_t command, const void* options);

#ifdef __cplusplus
}
#endif

#endif
