#pragma once
/*
 * Entry points of the supplementary-ticket library (libZusatzZettel.so). The station loads
 * the library with its main form and resolves these names; either may be missing, and the
 * commands that need a missing one are disabled.
 *
 * Print   draws one supplementary ticket ("Zusatzzettel") on one page.
 *         surface     the page to draw on: a TicketSurface of the station (printer, preview,
 *                     PDF file or, in tests, a recording surface), passed as an opaque
 *                     pointer; positions in 0.1 mm from the top-left of the printable area.
 *         record      the ticket's data: a ProductionRecord as its 980-byte little-endian
 *                     image (ProductionRecord::encode). Texts in it need not be terminated.
 *         recordSize  the number of bytes at `record`; anything but 980 is refused.
 *         Returns 1 when the page was drawn, 0 when nothing was drawn (null surface or
 *         record, wrong size). Called on the thread that runs the application, once per page.
 * about   the library's name and version, zero-terminated UTF-8 in static storage. The
 *         station shows it in its "ZusatzZettel Info" box.
 */
#include <stddef.h>

#if defined(__GNUC__)
#define TESSANO_SUPPLEMENT_EXPORT __attribute__((visibility("default")))
#else
#define TESSANO_SUPPLEMENT_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define TESSANO_SUPPLEMENT_RECORD_SIZE 980

TESSANO_SUPPLEMENT_EXPORT int Print(void* surface, const unsigned char* record, size_t recordSize);
TESSANO_SUPPLEMENT_EXPORT const char* about(void);

typedef int (*SupplementPrintFn)(void*, const unsigned char*, size_t);
typedef const char* (*SupplementAboutFn)(void);

#ifdef __cplusplus
}
#endif
