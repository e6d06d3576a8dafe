/*
 * blocks.h - the shared blocks of the drafting system.
 *
 * KQINCL defines 257 named global records through which every library of the set,
 * and the stand-ins for the outside libraries, exchange their state. Each block is
 * one exported data object of KQINCL with a fixed size; its fields sit at fixed byte
 * offsets that every library relies on, exactly like a file format. So each block
 * is declared here as a union of
 *   w[]  the 32-bit words (word n at byte 4n),
 *   h[]  the 16-bit halfwords (halfword n at byte 2n),
 *   b[]  the bytes,
 * and, where code of the set uses them by name, an anonymous struct of named fields
 * at their documented offsets (checked by the static assertions below each block).
 * Doubles may sit on 4-byte boundaries: the blocks are packed to 4 bytes, and code
 * that reads a double at a computed offset uses kq::getd / kq::setd (memcpy).
 *
 * Address fields. Where the original kept a 32-bit address in a block, the word stays
 * where it is and holds a handle of the process-wide registry (kq/handle.h, 0 = none).
 * The four base words MD4H, MD2H, MD4D, MD2D are the one exception: each holds a
 * real pointer to the first word of the current model's area, and the inline
 * accessors kq_md4h(i) ... give the 1-based access of the system (word i is area[i-1];
 * no pointer before the area's start is ever formed).
 *
 * Load-time values are constant initialisers (src/kqincl/): loading KQINCL runs no
 * code. Changes to this header are additive: a field, once named, keeps its offset.
 */
#ifndef KQ_BLOCKS_H
#define KQ_BLOCKS_H

#include <stddef.h>
#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
#define KQ_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define KQ_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

/* Declares the exported block NAME of type struct TYPE. */
#define KQ_BLOCK(TYPE, NAME) KQ_EXTERN_C KQ_VISIBLE struct TYPE NAME

#pragma pack(push, 4)

/* One slot of the model table MD: 7 words at byte 20 + 28 (n - 1). The area,
 * record and drawing-management words hold kq_handle handles. */
struct kq_md_slot {
  int32_t in_use;   /* word 0: 1 when the slot holds a model */
  int32_t hcap;     /* word 1: header-area capacity in words */
  int32_t harea;    /* word 2: header area (handle) */
  int32_t dcap;     /* word 3: data-area capacity in words */
  int32_t darea;    /* word 4: data area (handle) */
  int32_t info;     /* word 5: model information record, 216 bytes (handle) */
  int32_t drm;      /* word 6: drawing-management record, 1000 bytes (handle) */
};
KQ_STATIC_ASSERT(sizeof(struct kq_md_slot) == 28, "model slot size");

/* One language row of the start-up message table IMSG. */
struct kq_imsg_lang {
  int32_t count;    /* number of messages (63) */
  int32_t table;    /* handle of the language's table of 63 text handles */
};


/* ACCESS: 2800 bytes */
struct kq_blk_ACCESS {
  union {
    int32_t w[700];
    int16_t h[1400];
    unsigned char b[2800];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ACCESS) == 2800, "ACCESS size");
KQ_BLOCK(kq_blk_ACCESS, ACCESS);

/* ALT: 192 bytes */
struct kq_blk_ALT {
  union {
    int32_t w[48];
    int16_t h[96];
    unsigned char b[192];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ALT) == 192, "ALT size");
KQ_BLOCK(kq_blk_ALT, ALT);

/* ARCOM: 160 bytes */
struct kq_blk_ARCOM {
  union {
    int32_t w[40];
    int16_t h[80];
    unsigned char b[160];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ARCOM) == 160, "ARCOM size");
KQ_BLOCK(kq_blk_ARCOM, ARCOM);

/* AtbsetColor: 4 bytes */
struct kq_blk_AtbsetColor {
  union {
    int32_t w[1];
    int16_t h[2];
    unsigned char b[4];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_AtbsetColor) == 4, "AtbsetColor size");
KQ_BLOCK(kq_blk_AtbsetColor, AtbsetColor);

/* AtbsetMix: 4 bytes */
struct kq_blk_AtbsetMix {
  union {
    int32_t w[1];
    int16_t h[2];
    unsigned char b[4];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_AtbsetMix) == 4, "AtbsetMix size");
KQ_BLOCK(kq_blk_AtbsetMix, AtbsetMix);

/* AtbsetType: 4 bytes */
struct kq_blk_AtbsetType {
  union {
    int32_t w[1];
    int16_t h[2];
    unsigned char b[4];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_AtbsetType) == 4, "AtbsetType size");
KQ_BLOCK(kq_blk_AtbsetType, AtbsetType);

/* ATNDT: 208 bytes */
struct kq_blk_ATNDT {
  union {
    int32_t w[52];
    int16_t h[104];
    unsigned char b[208];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ATNDT) == 208, "ATNDT size");
KQ_BLOCK(kq_blk_ATNDT, ATNDT);

/* ATTDT: 2640 bytes. The attribute table file's index, its table parts and the state
 * of its record reader (KQGP2 fkgp4). */
struct kq_blk_ATTDT {
  union {
    int32_t w[660];
    int16_t h[1320];
    unsigned char b[2640];
    struct {
      int32_t loaded;      /* word 0: 1 once the file was read (also after a failed read) */
      char path[84];       /* bytes 4-87: drive-form path of the file */
      int32_t handle;      /* word 22: open file (SYS handle) */
      int32_t error;       /* word 23: code of the last read, 0 none */
      int32_t ntab;        /* word 24: index entries (at most 50) */
      int32_t tabno[50];   /* words 25-74: table number of index entry i */
      char label[50][30];  /* bytes 300-1799: columns 1-25 of index entry i */
      int32_t nparts;      /* word 450: table headers read */
      int32_t nent[50];    /* words 451-500: entries of the table of index entry i */
      int32_t start[50];   /* words 501-550: offset after the table's header line */
      int32_t end[50];     /* words 551-600: last offset of the table */
      int32_t picked;      /* word 601: 1 when an entry was chosen in window 44 */
      int32_t pickno;      /* word 602: number of the chosen entry */
      int32_t curtab;      /* word 603: number of the current table */
      int32_t offset;      /* word 604: offset of the next byte to read */
      int32_t count;       /* word 605: entries counted in the table part being read */
      int32_t refill;      /* word 606: 1 when the next byte needs a new block */
      int32_t bufpos;      /* word 607: next byte in the block */
      int32_t buflen;      /* word 608: bytes in the block */
      int32_t dbcs[50];    /* words 609-658: 1 for a double-byte table */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ATTDT) == 2640, "ATTDT size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_ATTDT, handle) == 88, "ATTDT.handle offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_ATTDT, label) == 300, "ATTDT.label offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_ATTDT, nparts) == 1800, "ATTDT.nparts offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_ATTDT, picked) == 2404, "ATTDT.picked offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_ATTDT, dbcs) == 2436, "ATTDT.dbcs offset");
KQ_BLOCK(kq_blk_ATTDT, ATTDT);

/* ATTRB: 2576 bytes. The entry last chosen in the attribute table window and the read
 * block of the attribute table file (KQGP2 fkgp4). */
struct kq_blk_ATTRB {
  union {
    int32_t w[644];
    int16_t h[1288];
    unsigned char b[2576];
    struct {
      char text[520];            /* bytes 0-519: chosen entry's text, terminated */
      unsigned char block[2048]; /* bytes 520-2567: read block of the table file */
    };
  };
};
KQ_STATIC_ASSERT(offsetof(struct kq_blk_ATTRB, block) == 520, "ATTRB.block offset");
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ATTRB) == 2576, "ATTRB size");
KQ_BLOCK(kq_blk_ATTRB, ATTRB);

/* AVWCHK: 4000 bytes */
struct kq_blk_AVWCHK {
  union {
    int32_t w[1000];
    int16_t h[2000];
    unsigned char b[4000];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_AVWCHK) == 4000, "AVWCHK size");
KQ_BLOCK(kq_blk_AVWCHK, AVWCHK);

/* AVWDTL: 8000 bytes */
struct kq_blk_AVWDTL {
  union {
    int32_t w[2000];
    int16_t h[4000];
    unsigned char b[8000];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_AVWDTL) == 8000, "AVWDTL size");
KQ_BLOCK(kq_blk_AVWDTL, AVWDTL);

/* BFTEL: 96 bytes */
struct kq_blk_BFTEL {
  union {
    int32_t w[24];
    int16_t h[48];
    unsigned char b[96];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_BFTEL) == 96, "BFTEL size");
KQ_BLOCK(kq_blk_BFTEL, BFTEL);

/* BOUND: 44304 bytes */
struct kq_blk_BOUND {
  union {
    int32_t w[11076];
    int16_t h[22152];
    unsigned char b[44304];
    struct {
      unsigned char pad_0[8];
      unsigned char rslt[44272]; /* byte 8: the finder's work and result records */
      int32_t mask;              /* word 11070: boundary search mask */
      int32_t active;            /* word 11071: boundary display active */
      int32_t accin;             /* word 11072: accept a loop holding the pick point */
      int32_t accout;            /* word 11073: accept a loop not holding it */
      int32_t closed;            /* word 11074: the dialogue closed a boundary */
      int32_t autoerr;           /* word 11075: last failure of the automatic method */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_BOUND) == 44304, "BOUND size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND, rslt) == 8, "BOUND.rslt offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND, mask) == 44280, "BOUND.mask offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND, active) == 44284, "BOUND.active offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND, accin) == 44288, "BOUND.accin offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND, accout) == 44292, "BOUND.accout offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND, closed) == 44296, "BOUND.closed offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND, autoerr) == 44300, "BOUND.autoerr offset");
KQ_BLOCK(kq_blk_BOUND, BOUND);

/* BOUND2: 40032 bytes */
struct kq_blk_BOUND2 {
  union {
    int32_t w[10008];
    int16_t h[20016];
    unsigned char b[40032];
    struct {
      unsigned char pad_0[16];
      int32_t copy[5000][2]; /* byte 16 + 8 i: the boundary copy of registry pair i */
      int32_t count;         /* word 10004: pair slots in use (high-water mark) */
      int32_t pad_1[3];
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_BOUND2) == 40032, "BOUND2 size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND2, copy) == 16, "BOUND2.copy offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND2, count) == 40016, "BOUND2.count offset");
KQ_BLOCK(kq_blk_BOUND2, BOUND2);

/* BOUND3: 40000 bytes */
struct kq_blk_BOUND3 {
  union {
    int32_t w[10000];
    int16_t h[20000];
    unsigned char b[40000];
    struct {
      int32_t source[5000][2]; /* byte 8 i: the source element of registry pair i */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_BOUND3) == 40000, "BOUND3 size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_BOUND3, source) == 0, "BOUND3.source offset");
KQ_BLOCK(kq_blk_BOUND3, BOUND3);

/* CCSPC: 36624 bytes */
struct kq_blk_CCSPC {
  union {
    int32_t w[9156];
    int16_t h[18312];
    unsigned char b[36624];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CCSPC) == 36624, "CCSPC size");
KQ_BLOCK(kq_blk_CCSPC, CCSPC);

/* CELCHK: 8 bytes */
struct kq_blk_CELCHK {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CELCHK) == 8, "CELCHK size");
KQ_BLOCK(kq_blk_CELCHK, CELCHK);

/* CLRDT: 16 bytes */
struct kq_blk_CLRDT {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CLRDT) == 16, "CLRDT size");
KQ_BLOCK(kq_blk_CLRDT, CLRDT);

/* CMPOPT: 1472 bytes */
struct kq_blk_CMPOPT {
  union {
    int32_t w[368];
    int16_t h[736];
    unsigned char b[1472];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CMPOPT) == 1472, "CMPOPT size");
KQ_BLOCK(kq_blk_CMPOPT, CMPOPT);

/* CMPTOL: 24 bytes */
struct kq_blk_CMPTOL {
  union {
    int32_t w[6];
    int16_t h[12];
    unsigned char b[24];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CMPTOL) == 24, "CMPTOL size");
KQ_BLOCK(kq_blk_CMPTOL, CMPTOL);

/* CNCOM: 352 bytes */
struct kq_blk_CNCOM {
  union {
    int32_t w[88];
    int16_t h[176];
    unsigned char b[352];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CNCOM) == 352, "CNCOM size");
KQ_BLOCK(kq_blk_CNCOM, CNCOM);

/* COLR: 352 bytes */
struct kq_blk_COLR {
  union {
    int32_t w[88];
    int16_t h[176];
    unsigned char b[352];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_COLR) == 352, "COLR size");
KQ_BLOCK(kq_blk_COLR, COLR);

/* COLR2: 4084 bytes */
struct kq_blk_COLR2 {
  union {
    int32_t w[1021];
    int16_t h[2042];
    unsigned char b[4084];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_COLR2) == 4084, "COLR2 size");
KQ_BLOCK(kq_blk_COLR2, COLR2);

/* CONFG: 176 bytes */
struct kq_blk_CONFG {
  union {
    int32_t w[44];
    int16_t h[88];
    unsigned char b[176];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CONFG) == 176, "CONFG size");
KQ_BLOCK(kq_blk_CONFG, CONFG);

/* CPST: 3664 bytes */
struct kq_blk_CPST {
  union {
    int32_t w[916];
    int16_t h[1832];
    unsigned char b[3664];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CPST) == 3664, "CPST size");
KQ_BLOCK(kq_blk_CPST, CPST);

/* CRCOM: 96 bytes */
struct kq_blk_CRCOM {
  union {
    int32_t w[24];
    int16_t h[48];
    unsigned char b[96];
    struct {
      unsigned char pad_0[24];
      double radius; /* byte 24: radius of the last analysed circle, in axis units */
      double major;    /* word 8: major axis of the last analysed ellipse, axis units */
      double minor;    /* word 10: its minor axis */
      double rotation; /* word 12: its first axis against the analysis axis, degrees */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_CRCOM) == 96, "CRCOM size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_CRCOM, radius) == 24, "CRCOM.radius offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_CRCOM, major) == 32, "CRCOM.major offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_CRCOM, minor) == 40, "CRCOM.minor offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_CRCOM, rotation) == 48, "CRCOM.rotation offset");
KQ_BLOCK(kq_blk_CRCOM, CRCOM);

/* DECPSP: 16 bytes */
struct kq_blk_DECPSP {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DECPSP) == 16, "DECPSP size");
KQ_BLOCK(kq_blk_DECPSP, DECPSP);

/* DFIFC: 1984 bytes */
struct kq_blk_DFIFC {
  union {
    int32_t w[496];
    int16_t h[992];
    unsigned char b[1984];
    struct {
      unsigned char pad_0[1756];
      char drive[2];  /* byte 1756: drive letter and ":" of the drawing-file interface */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DFIFC) == 1984, "DFIFC size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_DFIFC, drive) == 1756, "DFIFC.drive offset");
KQ_BLOCK(kq_blk_DFIFC, DFIFC);

/* DFULL: 24 bytes */
struct kq_blk_DFULL {
  union {
    int32_t w[6];
    int16_t h[12];
    unsigned char b[24];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DFULL) == 24, "DFULL size");
KQ_BLOCK(kq_blk_DFULL, DFULL);

/* DITSV: 4832 bytes */
struct kq_blk_DITSV {
  union {
    int32_t w[1208];
    int16_t h[2416];
    unsigned char b[4832];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DITSV) == 4832, "DITSV size");
KQ_BLOCK(kq_blk_DITSV, DITSV);

/* DITSV_V2: 416 bytes */
struct kq_blk_DITSV_V2 {
  union {
    int32_t w[104];
    int16_t h[208];
    unsigned char b[416];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DITSV_V2) == 416, "DITSV_V2 size");
KQ_BLOCK(kq_blk_DITSV_V2, DITSV_V2);

/* DMCM2: 40 bytes */
struct kq_blk_DMCM2 {
  union {
    int32_t w[10];
    int16_t h[20];
    unsigned char b[40];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DMCM2) == 40, "DMCM2 size");
KQ_BLOCK(kq_blk_DMCM2, DMCM2);

/* DMDEF: 464 bytes */
struct kq_blk_DMDEF {
  union {
    int32_t w[116];
    int16_t h[232];
    unsigned char b[464];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DMDEF) == 464, "DMDEF size");
KQ_BLOCK(kq_blk_DMDEF, DMDEF);

/* DMDTA: 496 bytes */
struct kq_blk_DMDTA {
  union {
    int32_t w[124];
    int16_t h[248];
    unsigned char b[496];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DMDTA) == 496, "DMDTA size");
KQ_BLOCK(kq_blk_DMDTA, DMDTA);

/* DMIFC: 32 bytes */
struct kq_blk_DMIFC {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DMIFC) == 32, "DMIFC size");
KQ_BLOCK(kq_blk_DMIFC, DMIFC);

/* DMQCK: 24 bytes */
struct kq_blk_DMQCK {
  union {
    int32_t w[6];
    int16_t h[12];
    unsigned char b[24];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DMQCK) == 24, "DMQCK size");
KQ_BLOCK(kq_blk_DMQCK, DMQCK);

/* DMSPC: 352 bytes */
struct kq_blk_DMSPC {
  union {
    int32_t w[88];
    int16_t h[176];
    unsigned char b[352];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DMSPC) == 352, "DMSPC size");
KQ_BLOCK(kq_blk_DMSPC, DMSPC);

/* DMTXT: 1504 bytes */
struct kq_blk_DMTXT {
  union {
    int32_t w[376];
    int16_t h[752];
    unsigned char b[1504];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DMTXT) == 1504, "DMTXT size");
KQ_BLOCK(kq_blk_DMTXT, DMTXT);

/* DRMCM: 1008 bytes */
struct kq_blk_DRMCM {
  union {
    int32_t w[252];
    int16_t h[504];
    unsigned char b[1008];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DRMCM) == 1008, "DRMCM size");
KQ_BLOCK(kq_blk_DRMCM, DRMCM);

/* DRMCM_V2: 272 bytes */
struct kq_blk_DRMCM_V2 {
  union {
    int32_t w[68];
    int16_t h[136];
    unsigned char b[272];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DRMCM_V2) == 272, "DRMCM_V2 size");
KQ_BLOCK(kq_blk_DRMCM_V2, DRMCM_V2);

/* DRPLT: 96 bytes */
struct kq_blk_DRPLT {
  union {
    int32_t w[24];
    int16_t h[48];
    unsigned char b[96];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DRPLT) == 96, "DRPLT size");
KQ_BLOCK(kq_blk_DRPLT, DRPLT);

/* DRSC4: 48 bytes */
struct kq_blk_DRSC4 {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DRSC4) == 48, "DRSC4 size");
KQ_BLOCK(kq_blk_DRSC4, DRSC4);

/* DRSCA: 16 bytes */
struct kq_blk_DRSCA {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DRSCA) == 16, "DRSCA size");
KQ_BLOCK(kq_blk_DRSCA, DRSCA);

/* DRSCH: 2104 bytes */
struct kq_blk_DRSCH {
  union {
    int32_t w[526];
    int16_t h[1052];
    unsigned char b[2104];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DRSCH) == 2104, "DRSCH size");
KQ_BLOCK(kq_blk_DRSCH, DRSCH);

/* DRVCM: 32 bytes */
struct kq_blk_DRVCM {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
    struct {
      unsigned char pad_0[4];
      char sysvol;  /* byte 4: volume code of the system folder */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DRVCM) == 32, "DRVCM size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_DRVCM, sysvol) == 4, "DRVCM.sysvol offset");
KQ_BLOCK(kq_blk_DRVCM, DRVCM);

/* DRWMODE: 8 bytes */
struct kq_blk_DRWMODE {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DRWMODE) == 8, "DRWMODE size");
KQ_BLOCK(kq_blk_DRWMODE, DRWMODE);

/* DTCHK: 528 bytes */
struct kq_blk_DTCHK {
  union {
    int32_t w[132];
    int16_t h[264];
    unsigned char b[528];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DTCHK) == 528, "DTCHK size");
KQ_BLOCK(kq_blk_DTCHK, DTCHK);

/* DTCOM: 64 bytes */
struct kq_blk_DTCOM {
  union {
    int32_t w[16];
    int16_t h[32];
    unsigned char b[64];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DTCOM) == 64, "DTCOM size");
KQ_BLOCK(kq_blk_DTCOM, DTCOM);

/* DTCOM2: 1312 bytes */
struct kq_blk_DTCOM2 {
  union {
    int32_t w[328];
    int16_t h[656];
    unsigned char b[1312];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DTCOM2) == 1312, "DTCOM2 size");
KQ_BLOCK(kq_blk_DTCOM2, DTCOM2);

/* DTFLE: 528 bytes */
struct kq_blk_DTFLE {
  union {
    int32_t w[132];
    int16_t h[264];
    unsigned char b[528];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DTFLE) == 528, "DTFLE size");
KQ_BLOCK(kq_blk_DTFLE, DTFLE);

/* DTLCHK: 20000 bytes */
struct kq_blk_DTLCHK {
  union {
    int32_t w[5000];
    int16_t h[10000];
    unsigned char b[20000];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DTLCHK) == 20000, "DTLCHK size");
KQ_BLOCK(kq_blk_DTLCHK, DTLCHK);

/* DTMIN: 16 bytes */
struct kq_blk_DTMIN {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DTMIN) == 16, "DTMIN size");
KQ_BLOCK(kq_blk_DTMIN, DTMIN);

/* DUPELM: 832 bytes */
struct kq_blk_DUPELM {
  union {
    int32_t w[208];
    int16_t h[416];
    unsigned char b[832];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DUPELM) == 832, "DUPELM size");
KQ_BLOCK(kq_blk_DUPELM, DUPELM);

/* DWSIZ: 16 bytes */
struct kq_blk_DWSIZ {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_DWSIZ) == 16, "DWSIZ size");
KQ_BLOCK(kq_blk_DWSIZ, DWSIZ);

/* ELPUTL: 12 bytes */
struct kq_blk_ELPUTL {
  union {
    int32_t w[3];
    int16_t h[6];
    unsigned char b[12];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ELPUTL) == 12, "ELPUTL size");
KQ_BLOCK(kq_blk_ELPUTL, ELPUTL);

/* ERRUTCM: 53072 bytes */
struct kq_blk_ERRUTCM {
  union {
    int32_t w[13268];
    int16_t h[26536];
    unsigned char b[53072];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ERRUTCM) == 53072, "ERRUTCM size");
KQ_BLOCK(kq_blk_ERRUTCM, ERRUTCM);

/* EXCLTBL: 1024 bytes */
struct kq_blk_EXCLTBL {
  union {
    int32_t w[256];
    int16_t h[512];
    unsigned char b[1024];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_EXCLTBL) == 1024, "EXCLTBL size");
KQ_BLOCK(kq_blk_EXCLTBL, EXCLTBL);

/* EXCOL: 32 bytes */
struct kq_blk_EXCOL {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_EXCOL) == 32, "EXCOL size");
KQ_BLOCK(kq_blk_EXCOL, EXCOL);

/* EXCOL1: 2968 bytes */
struct kq_blk_EXCOL1 {
  union {
    int32_t w[742];
    int16_t h[1484];
    unsigned char b[2968];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_EXCOL1) == 2968, "EXCOL1 size");
KQ_BLOCK(kq_blk_EXCOL1, EXCOL1);

/* EXCSID: 16 bytes */
struct kq_blk_EXCSID {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_EXCSID) == 16, "EXCSID size");
KQ_BLOCK(kq_blk_EXCSID, EXCSID);

/* FDMSP: 672 bytes */
struct kq_blk_FDMSP {
  union {
    int32_t w[168];
    int16_t h[336];
    unsigned char b[672];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FDMSP) == 672, "FDMSP size");
KQ_BLOCK(kq_blk_FDMSP, FDMSP);

/* FKCST1: 800 bytes */
struct kq_blk_FKCST1 {
  union {
    int32_t w[200];
    int16_t h[400];
    unsigned char b[800];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FKCST1) == 800, "FKCST1 size");
KQ_BLOCK(kq_blk_FKCST1, FKCST1);

/* FKCST2: 1680 bytes */
struct kq_blk_FKCST2 {
  union {
    int32_t w[420];
    int16_t h[840];
    unsigned char b[1680];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FKCST2) == 1680, "FKCST2 size");
KQ_BLOCK(kq_blk_FKCST2, FKCST2);

/* FKFLDT: 53088 bytes */
struct kq_blk_FKFLDT {
  union {
    int32_t w[13272];
    int16_t h[26544];
    unsigned char b[53088];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FKFLDT) == 53088, "FKFLDT size");
KQ_BLOCK(kq_blk_FKFLDT, FKFLDT);

/* FKFNT: 11184 bytes */
struct kq_blk_FKFNT {
  union {
    int32_t w[2796];
    int16_t h[5592];
    unsigned char b[11184];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FKFNT) == 11184, "FKFNT size");
KQ_BLOCK(kq_blk_FKFNT, FKFNT);

/* FKNT2: 8160 bytes */
struct kq_blk_FKNT2 {
  union {
    int32_t w[2040];
    int16_t h[4080];
    unsigned char b[8160];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FKNT2) == 8160, "FKNT2 size");
KQ_BLOCK(kq_blk_FKNT2, FKNT2);

/* FKOVY2: 2768 bytes */
struct kq_blk_FKOVY2 {
  union {
    int32_t w[692];
    int16_t h[1384];
    unsigned char b[2768];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FKOVY2) == 2768, "FKOVY2 size");
KQ_BLOCK(kq_blk_FKOVY2, FKOVY2);

/* FKOVY3: 864 bytes */
struct kq_blk_FKOVY3 {
  union {
    int32_t w[216];
    int16_t h[432];
    unsigned char b[864];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FKOVY3) == 864, "FKOVY3 size");
KQ_BLOCK(kq_blk_FKOVY3, FKOVY3);

/* FKVU: 32 bytes */
struct kq_blk_FKVU {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FKVU) == 32, "FKVU size");
KQ_BLOCK(kq_blk_FKVU, FKVU);

/* FMTOVPLT: 48 bytes */
struct kq_blk_FMTOVPLT {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FMTOVPLT) == 48, "FMTOVPLT size");
KQ_BLOCK(kq_blk_FMTOVPLT, FMTOVPLT);

/* FORM: 256 bytes */
struct kq_blk_FORM {
  union {
    int32_t w[64];
    int16_t h[128];
    unsigned char b[256];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_FORM) == 256, "FORM size");
KQ_BLOCK(kq_blk_FORM, FORM);

/* GEOMDAT: 80 bytes */
struct kq_blk_GEOMDAT {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GEOMDAT) == 80, "GEOMDAT size");
KQ_BLOCK(kq_blk_GEOMDAT, GEOMDAT);

/* GEOTOL: 112 bytes */
struct kq_blk_GEOTOL {
  union {
    int32_t w[28];
    int16_t h[56];
    unsigned char b[112];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GEOTOL) == 112, "GEOTOL size");
KQ_BLOCK(kq_blk_GEOTOL, GEOTOL);

/* GPCOM: 19920 bytes */
struct kq_blk_GPCOM {
  union {
    int32_t w[4980];
    int16_t h[9960];
    unsigned char b[19920];
    struct { /* the named-set fields */
      unsigned char set_pad0[124];
      int32_t setptr[2];  /* byte 124: the current set (model, position); position 0 none */
      int32_t mrkflg;  /* byte 132: 1 while set-start marks are placed */
      unsigned char set_pad1[3432];
      int32_t setinf[3];  /* byte 3568: plain members, nested sets, parent sets of the current set */
      char setnam[20];  /* byte 3580: name of the current set */
      char aplnam[8];  /* byte 3600: application name of new sets ("USER    ", "USERP   ") */
      int32_t setdep[3];  /* byte 3608 (words 902-904): phase, ancestor generations, nested levels */
      int32_t mrkctx[2];  /* byte 3620: context the marks were placed in */
      unsigned char set_pad3[28];
      int32_t pgall;  /* byte 3656: 1 while paging stops at reserved-kind sets too */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GPCOM) == 19920, "GPCOM size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GPCOM, setptr) == 124, "GPCOM.setptr offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GPCOM, mrkflg) == 132, "GPCOM.mrkflg offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GPCOM, setinf) == 3568, "GPCOM.setinf offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GPCOM, setnam) == 3580, "GPCOM.setnam offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GPCOM, aplnam) == 3600, "GPCOM.aplnam offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GPCOM, setdep) == 3608, "GPCOM.setdep offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GPCOM, mrkctx) == 3620, "GPCOM.mrkctx offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GPCOM, pgall) == 3656, "GPCOM.pgall offset");
KQ_BLOCK(kq_blk_GPCOM, GPCOM);

/* GPCOM2: 4120 bytes */
struct kq_blk_GPCOM2 {
  union {
    int32_t w[1030];
    int16_t h[2060];
    unsigned char b[4120];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GPCOM2) == 4120, "GPCOM2 size");
KQ_BLOCK(kq_blk_GPCOM2, GPCOM2);

/* GPLIST: 4808 bytes */
struct kq_blk_GPLIST {
  union {
    int32_t w[1202];
    int16_t h[2404];
    unsigned char b[4808];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GPLIST) == 4808, "GPLIST size");
KQ_BLOCK(kq_blk_GPLIST, GPLIST);

/* GPP: 3672 bytes */
struct kq_blk_GPP {
  union {
    int32_t w[918];
    int16_t h[1836];
    unsigned char b[3672];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GPP) == 3672, "GPP size");
KQ_BLOCK(kq_blk_GPP, GPP);

/* GPRPT: 16 bytes */
struct kq_blk_GPRPT {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GPRPT) == 16, "GPRPT size");
KQ_BLOCK(kq_blk_GPRPT, GPRPT);

/* GREST: 8 bytes */
struct kq_blk_GREST {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GREST) == 8, "GREST size");
KQ_BLOCK(kq_blk_GREST, GREST);

/* GTMSYS: 32 bytes */
struct kq_blk_GTMSYS {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
    struct {
      int16_t main_loaded;  /* byte 0 */
      int16_t file_loaded;  /* byte 2 */
      int16_t hc_loaded;  /* byte 4 */
      unsigned char pad_0[2];
      int32_t main_table;  /* byte 8: handle of the kept table */
      int16_t main_count;  /* byte 12 */
      unsigned char pad_1[2];
      int32_t file_table;  /* byte 16 */
      int16_t file_count;  /* byte 20 */
      unsigned char pad_2[2];
      int32_t hc_table;  /* byte 24 */
      int16_t hc_count;  /* byte 28 */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_GTMSYS) == 32, "GTMSYS size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, main_loaded) == 0, "GTMSYS.main_loaded offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, file_loaded) == 2, "GTMSYS.file_loaded offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, hc_loaded) == 4, "GTMSYS.hc_loaded offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, main_table) == 8, "GTMSYS.main_table offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, main_count) == 12, "GTMSYS.main_count offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, file_table) == 16, "GTMSYS.file_table offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, file_count) == 20, "GTMSYS.file_count offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, hc_table) == 24, "GTMSYS.hc_table offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_GTMSYS, hc_count) == 28, "GTMSYS.hc_count offset");
KQ_BLOCK(kq_blk_GTMSYS, GTMSYS);

/* HCPRM: 176 bytes */
struct kq_blk_HCPRM {
  union {
    int32_t w[44];
    int16_t h[88];
    unsigned char b[176];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_HCPRM) == 176, "HCPRM size");
KQ_BLOCK(kq_blk_HCPRM, HCPRM);

/* HIDDEN: 56 bytes */
struct kq_blk_HIDDEN {
  union {
    int32_t w[14];
    int16_t h[28];
    unsigned char b[56];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_HIDDEN) == 56, "HIDDEN size");
KQ_BLOCK(kq_blk_HIDDEN, HIDDEN);

/* HMA: 192 bytes */
struct kq_blk_HMA {
  union {
    int32_t w[48];
    int16_t h[96];
    unsigned char b[192];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_HMA) == 192, "HMA size");
KQ_BLOCK(kq_blk_HMA, HMA);

/* IMSG: 528 bytes */
struct kq_blk_IMSG {
  union {
    int32_t w[132];
    int16_t h[264];
    unsigned char b[528];
    struct {
      int32_t nlang;  /* byte 0 */
      kq_imsg_lang lang[2];  /* byte 4: per language: message count and handle of its text table */
      int32_t text[126];  /* byte 20: handles of the 2 x 63 texts, English then Japanese */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IMSG) == 528, "IMSG size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IMSG, nlang) == 0, "IMSG.nlang offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IMSG, lang) == 4, "IMSG.lang offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IMSG, text) == 20, "IMSG.text offset");
KQ_BLOCK(kq_blk_IMSG, IMSG);

/* IOBF2: 42864 bytes */
/* One stream record of the transfer buffer (272 bytes). */
struct kq_iobf2_stream {
  int32_t handle;     /* byte 0: open work file of the OS layer, 0 none */
  char name[256];     /* byte 4: full path of the stream's work file, "" none */
  int32_t allocated;  /* byte 260: pages of page memory allocated */
  int32_t cursor;     /* byte 264: pages stored or loaded since the open */
  int32_t pages;      /* byte 268: page memory (kq_handle), 0 none */
};
KQ_STATIC_ASSERT(sizeof(struct kq_iobf2_stream) == 272, "IOBF2 stream record size");
struct kq_blk_IOBF2 {
  union {
    int32_t w[10716];
    int16_t h[21432];
    unsigned char b[42864];
    struct {
      int32_t hpgsz;    /* byte 0: header page size in words */
      int32_t dpgsz;    /* byte 4: data page size in words */
      int32_t hpages;   /* byte 8: pages held by the header stream */
      int32_t dpages;   /* byte 12: pages held by the data stream */
      int32_t hpage;    /* byte 16: header page in the page buffer */
      int32_t dpage;    /* byte 20: data page in the page buffer */
      int32_t hword;    /* byte 24: next word of the header page buffer */
      int32_t dword;    /* byte 28: next word of the data page buffer */
      int32_t ncell;    /* byte 32: cells written */
      int32_t curcell;  /* byte 36: current cell */
      int32_t lzmode;   /* byte 40: lazy-file engine: mode of the last open */
      int32_t pad_40;
      int32_t hbuf[4096];  /* byte 48: header page buffer */
      int32_t dbuf[4096];  /* byte 16432: data page buffer */
      char lzvol;          /* byte 32816: lazy-file engine: work volume letter */
      unsigned char pad_32817[3];
      int32_t noset;       /* byte 32820: output-selection flag */
      unsigned char pad_32824[7076];
      int32_t scridx;      /* byte 39900: data index of the set record being copied */
      int32_t scrlen;      /* byte 39904: words of the record in scrrec */
      int32_t scrrec[600]; /* byte 39908: one attribute or set record */
      int32_t pafl;        /* byte 42308: parts-transfer flag */
      int32_t store;       /* byte 42312: 0 closed, 1 memory pages, 2 work files */
      struct kq_iobf2_stream stream[2];  /* byte 42316: header, data stream */
      int32_t v3sim;       /* byte 42860: 1 once "TRANS_V3SIM" was found */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IOBF2) == 42864, "IOBF2 size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, curcell) == 36, "IOBF2.curcell offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, lzmode) == 40, "IOBF2.lzmode offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, hbuf) == 48, "IOBF2.hbuf offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, dbuf) == 16432, "IOBF2.dbuf offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, lzvol) == 32816, "IOBF2.lzvol offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, noset) == 32820, "IOBF2.noset offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, scridx) == 39900, "IOBF2.scridx offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, scrrec) == 39908, "IOBF2.scrrec offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, pafl) == 42308, "IOBF2.pafl offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, store) == 42312, "IOBF2.store offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, stream) == 42316, "IOBF2.stream offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IOBF2, v3sim) == 42860, "IOBF2.v3sim offset");
KQ_BLOCK(kq_blk_IOBF2, IOBF2);

/* IUE: 32 bytes */
struct kq_blk_IUE {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUE) == 32, "IUE size");
KQ_BLOCK(kq_blk_IUE, IUE);

/* IUEATN: 256 bytes */
struct kq_blk_IUEATN {
  union {
    int32_t w[64];
    int16_t h[128];
    unsigned char b[256];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUEATN) == 256, "IUEATN size");
KQ_BLOCK(kq_blk_IUEATN, IUEATN);

/* IUEBLK_MNU: 96 bytes */
struct kq_blk_IUEBLK_MNU {
  union {
    int32_t w[24];
    int16_t h[48];
    unsigned char b[96];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUEBLK_MNU) == 96, "IUEBLK_MNU size");
KQ_BLOCK(kq_blk_IUEBLK_MNU, IUEBLK_MNU);

/* IUEBLK_MSG: 96 bytes */
struct kq_blk_IUEBLK_MSG {
  union {
    int32_t w[24];
    int16_t h[48];
    unsigned char b[96];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUEBLK_MSG) == 96, "IUEBLK_MSG size");
KQ_BLOCK(kq_blk_IUEBLK_MSG, IUEBLK_MSG);

/* IUEKQ: 160 bytes */
struct kq_blk_IUEKQ {
  union {
    int32_t w[40];
    int16_t h[80];
    unsigned char b[160];
    struct {
      int32_t unattended;  /* byte 0: 0 while a user works at the screen */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUEKQ) == 160, "IUEKQ size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_IUEKQ, unattended) == 0, "IUEKQ.unattended offset");
KQ_BLOCK(kq_blk_IUEKQ, IUEKQ);

/* IUEMKQD: 224 bytes */
struct kq_blk_IUEMKQD {
  union {
    int32_t w[56];
    int16_t h[112];
    unsigned char b[224];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUEMKQD) == 224, "IUEMKQD size");
KQ_BLOCK(kq_blk_IUEMKQD, IUEMKQD);

/* IUEMTBL: 1216 bytes */
struct kq_blk_IUEMTBL {
  union {
    int32_t w[304];
    int16_t h[608];
    unsigned char b[1216];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUEMTBL) == 1216, "IUEMTBL size");
KQ_BLOCK(kq_blk_IUEMTBL, IUEMTBL);

/* IUEPOP: 16 bytes */
struct kq_blk_IUEPOP {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUEPOP) == 16, "IUEPOP size");
KQ_BLOCK(kq_blk_IUEPOP, IUEPOP);

/* IUERES_MNU: 272 bytes */
struct kq_blk_IUERES_MNU {
  union {
    int32_t w[68];
    int16_t h[136];
    unsigned char b[272];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUERES_MNU) == 272, "IUERES_MNU size");
KQ_BLOCK(kq_blk_IUERES_MNU, IUERES_MNU);

/* IUERES_MSG: 264 bytes */
struct kq_blk_IUERES_MSG {
  union {
    int32_t w[66];
    int16_t h[132];
    unsigned char b[264];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUERES_MSG) == 264, "IUERES_MSG size");
KQ_BLOCK(kq_blk_IUERES_MSG, IUERES_MSG);

/* IUERES_POP: 272 bytes */
struct kq_blk_IUERES_POP {
  union {
    int32_t w[68];
    int16_t h[136];
    unsigned char b[272];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUERES_POP) == 272, "IUERES_POP size");
KQ_BLOCK(kq_blk_IUERES_POP, IUERES_POP);

/* IUESEL: 168 bytes */
struct kq_blk_IUESEL {
  union {
    int32_t w[42];
    int16_t h[84];
    unsigned char b[168];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUESEL) == 168, "IUESEL size");
KQ_BLOCK(kq_blk_IUESEL, IUESEL);

/* IUESMN: 72 bytes */
struct kq_blk_IUESMN {
  union {
    int32_t w[18];
    int16_t h[36];
    unsigned char b[72];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUESMN) == 72, "IUESMN size");
KQ_BLOCK(kq_blk_IUESMN, IUESMN);

/* IUETIN: 8 bytes */
struct kq_blk_IUETIN {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUETIN) == 8, "IUETIN size");
KQ_BLOCK(kq_blk_IUETIN, IUETIN);

/* IUETRACE: 16 bytes */
struct kq_blk_IUETRACE {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUETRACE) == 16, "IUETRACE size");
KQ_BLOCK(kq_blk_IUETRACE, IUETRACE);

/* IUETRN: 24 bytes */
struct kq_blk_IUETRN {
  union {
    int32_t w[6];
    int16_t h[12];
    unsigned char b[24];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_IUETRN) == 24, "IUETRN size");
KQ_BLOCK(kq_blk_IUETRN, IUETRN);

/* JPCM4: 512 bytes */
struct kq_blk_JPCM4 {
  union {
    int32_t w[128];
    int16_t h[256];
    unsigned char b[512];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_JPCM4) == 512, "JPCM4 size");
KQ_BLOCK(kq_blk_JPCM4, JPCM4);

/* KANJI: 368 bytes */
struct kq_blk_KANJI {
  union {
    int32_t w[92];
    int16_t h[184];
    unsigned char b[368];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KANJI) == 368, "KANJI size");
KQ_BLOCK(kq_blk_KANJI, KANJI);

/* KANJI3: 80 bytes */
struct kq_blk_KANJI3 {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KANJI3) == 80, "KANJI3 size");
KQ_BLOCK(kq_blk_KANJI3, KANJI3);

/* KB: 536 bytes */
struct kq_blk_KB {
  union {
    int32_t w[134];
    int16_t h[268];
    unsigned char b[536];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KB) == 536, "KB size");
KQ_BLOCK(kq_blk_KB, KB);

/* KJATN: 528 bytes */
struct kq_blk_KJATN {
  union {
    int32_t w[132];
    int16_t h[264];
    unsigned char b[528];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KJATN) == 528, "KJATN size");
KQ_BLOCK(kq_blk_KJATN, KJATN);

/* KJWIN: 24 bytes */
struct kq_blk_KJWIN {
  union {
    int32_t w[6];
    int16_t h[12];
    unsigned char b[24];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KJWIN) == 24, "KJWIN size");
KQ_BLOCK(kq_blk_KJWIN, KJWIN);

/* KQCOLOR: 5184 bytes */
struct kq_blk_KQCOLOR {
  union {
    int32_t w[1296];
    int16_t h[2592];
    unsigned char b[5184];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQCOLOR) == 5184, "KQCOLOR size");
KQ_BLOCK(kq_blk_KQCOLOR, KQCOLOR);

/* KQFILE: 1472 bytes */
struct kq_blk_KQFILE {
  union {
    int32_t w[368];
    int16_t h[736];
    unsigned char b[1472];
    struct {
      char vol[49];  /* byte 0: one volume code per key, blank = unset */
      char kjfnt[50];  /* byte 49 */
      char kjfnt2[50];  /* byte 99 */
      char uhbox[50];  /* byte 149 */
      char fmt[50];  /* byte 199 */
      char sysdir[50];  /* byte 249 */
      char dir299[50];  /* byte 299 */
      char dir349[50];  /* byte 349 */
      char dir399[50];  /* byte 399 */
      char com[50];  /* byte 449 */
      char path499[50];  /* byte 499 */
      char setval[50];  /* byte 549 */
      char dir599[50];  /* byte 599 */
      char acclst[50];  /* byte 649 */
      char gasout[50];  /* byte 699 */
      char kqcolor[50];  /* byte 749 */
      unsigned char pad_0[257];
      char umnpth[50];  /* byte 1056 */
      char ufkpth[50];  /* byte 1106 */
      char kqparts;  /* byte 1156 */
      unsigned char pad_1[3];
      int32_t kqusrid;  /* byte 1160 */
      int32_t kqgrpid;  /* byte 1164 */
      int32_t kqsctmsk;  /* byte 1168 */
      char stdgrp[4];  /* byte 1172 */
      char logon_pr;  /* byte 1176 */
      unsigned char pad_2[3];
      int32_t stamp;  /* byte 1180 */
      char prflst[50];  /* byte 1184 */
      char tolfit[50];  /* byte 1234 */
      unsigned char pad_3[4];
      char stroktab[50];  /* byte 1288 */
      char vol1338;  /* byte 1338 */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQFILE) == 1472, "KQFILE size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, vol) == 0, "KQFILE.vol offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, kjfnt) == 49, "KQFILE.kjfnt offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, kjfnt2) == 99, "KQFILE.kjfnt2 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, uhbox) == 149, "KQFILE.uhbox offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, fmt) == 199, "KQFILE.fmt offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, sysdir) == 249, "KQFILE.sysdir offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, dir299) == 299, "KQFILE.dir299 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, dir349) == 349, "KQFILE.dir349 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, dir399) == 399, "KQFILE.dir399 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, com) == 449, "KQFILE.com offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, path499) == 499, "KQFILE.path499 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, setval) == 549, "KQFILE.setval offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, dir599) == 599, "KQFILE.dir599 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, acclst) == 649, "KQFILE.acclst offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, gasout) == 699, "KQFILE.gasout offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, kqcolor) == 749, "KQFILE.kqcolor offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, umnpth) == 1056, "KQFILE.umnpth offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, ufkpth) == 1106, "KQFILE.ufkpth offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, kqparts) == 1156, "KQFILE.kqparts offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, kqusrid) == 1160, "KQFILE.kqusrid offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, kqgrpid) == 1164, "KQFILE.kqgrpid offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, kqsctmsk) == 1168, "KQFILE.kqsctmsk offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, stdgrp) == 1172, "KQFILE.stdgrp offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, logon_pr) == 1176, "KQFILE.logon_pr offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, stamp) == 1180, "KQFILE.stamp offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, prflst) == 1184, "KQFILE.prflst offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, tolfit) == 1234, "KQFILE.tolfit offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, stroktab) == 1288, "KQFILE.stroktab offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQFILE, vol1338) == 1338, "KQFILE.vol1338 offset");
KQ_BLOCK(kq_blk_KQFILE, KQFILE);

/* KQHC: 1152 bytes */
struct kq_blk_KQHC {
  union {
    int32_t w[288];
    int16_t h[576];
    unsigned char b[1152];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQHC) == 1152, "KQHC size");
KQ_BLOCK(kq_blk_KQHC, KQHC);

/* KQPF2: 296 bytes */
struct kq_blk_KQPF2 {
  union {
    int32_t w[74];
    int16_t h[148];
    unsigned char b[296];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQPF2) == 296, "KQPF2 size");
KQ_BLOCK(kq_blk_KQPF2, KQPF2);

/* KQPF3: 376 bytes */
struct kq_blk_KQPF3 {
  union {
    int32_t w[94];
    int16_t h[188];
    unsigned char b[376];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQPF3) == 376, "KQPF3 size");
KQ_BLOCK(kq_blk_KQPF3, KQPF3);

/* KQPNT: 32 bytes */
struct kq_blk_KQPNT {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQPNT) == 32, "KQPNT size");
KQ_BLOCK(kq_blk_KQPNT, KQPNT);

/* KQPRF: 248 bytes */
struct kq_blk_KQPRF {
  union {
    int32_t w[62];
    int16_t h[124];
    unsigned char b[248];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQPRF) == 248, "KQPRF size");
KQ_BLOCK(kq_blk_KQPRF, KQPRF);

/* KQRSTR: 3048 bytes */
struct kq_blk_KQRSTR {
  union {
    int32_t w[762];
    int16_t h[1524];
    unsigned char b[3048];
    struct {
      int32_t current;  /* byte 0: current raster model */
      int32_t count;  /* byte 4: entries in use */
      int32_t model[50];  /* byte 8: model number of entry k */
      char name[2500];  /* byte 208: work-file names, 50 characters each */
      int32_t handles[50];  /* byte 2708: open SYS handle of entry k's work file */
      unsigned char pad_0[64];
      int32_t w2972;  /* byte 2972 */
      int32_t w2976;  /* byte 2976 */
      int32_t erased;  /* byte 2980: 1 after a read erased a raster element */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQRSTR) == 3048, "KQRSTR size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQRSTR, current) == 0, "KQRSTR.current offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQRSTR, count) == 4, "KQRSTR.count offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQRSTR, model) == 8, "KQRSTR.model offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQRSTR, name) == 208, "KQRSTR.name offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQRSTR, w2972) == 2972, "KQRSTR.w2972 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQRSTR, w2976) == 2976, "KQRSTR.w2976 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQRSTR, handles) == 2708, "KQRSTR.handles offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQRSTR, erased) == 2980, "KQRSTR.erased offset");
KQ_BLOCK(kq_blk_KQRSTR, KQRSTR);

/* KQSI: 4 bytes */
struct kq_blk_KQSI {
  union {
    int32_t w[1];
    int16_t h[2];
    unsigned char b[4];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQSI) == 4, "KQSI size");
KQ_BLOCK(kq_blk_KQSI, KQSI);

/* KQVCF: 20000 bytes */
struct kq_blk_KQVCF {
  union {
    int32_t w[5000];
    int16_t h[10000];
    unsigned char b[20000];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQVCF) == 20000, "KQVCF size");
KQ_BLOCK(kq_blk_KQVCF, KQVCF);

/* KQVER: 40 bytes */
struct kq_blk_KQVER {
  union {
    int32_t w[10];
    int16_t h[20];
    unsigned char b[40];
    struct {
      char code[6];  /* byte 0 */
      char version[6];  /* byte 6 */
      char code2[6];  /* byte 12 */
      char version2[6];  /* byte 18 */
      char date[9];  /* byte 24 */
      char year[7];  /* byte 33 */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_KQVER) == 40, "KQVER size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQVER, code) == 0, "KQVER.code offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQVER, version) == 6, "KQVER.version offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQVER, code2) == 12, "KQVER.code2 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQVER, version2) == 18, "KQVER.version2 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQVER, date) == 24, "KQVER.date offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_KQVER, year) == 33, "KQVER.year offset");
KQ_BLOCK(kq_blk_KQVER, KQVER);

/* LNCOM: 112 bytes */
struct kq_blk_LNCOM {
  union {
    int32_t w[28];
    int16_t h[56];
    unsigned char b[112];
    struct {
      unsigned char pad_0[48];
      double length;    /* byte 48: length of the last analysed line, in axis units */
      double direction; /* byte 56: its direction in the model frame, radians 0 to 2 pi */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_LNCOM) == 112, "LNCOM size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_LNCOM, length) == 48, "LNCOM.length offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_LNCOM, direction) == 56, "LNCOM.direction offset");
KQ_BLOCK(kq_blk_LNCOM, LNCOM);

/* LOGON: 261096 bytes */
struct kq_blk_LOGON {
  union {
    int32_t w[65274];
    int16_t h[130548];
    unsigned char b[261096];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_LOGON) == 261096, "LOGON size");
KQ_BLOCK(kq_blk_LOGON, LOGON);

/* LWLS2: 232 bytes */
struct kq_blk_LWLS2 {
  union {
    int32_t w[58];
    int16_t h[116];
    unsigned char b[232];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_LWLS2) == 232, "LWLS2 size");
KQ_BLOCK(kq_blk_LWLS2, LWLS2);

/* MD: 28280 bytes */
struct kq_blk_MD {
  union {
    int32_t w[7070];
    int16_t h[14140];
    unsigned char b[28280];
    struct {
      int32_t limit;  /* byte 0: slot limit (1000 at load) */
      int32_t nopen;  /* byte 4: number of open models */
      int32_t current;  /* byte 8: current model, 0 = none */
      int32_t active;  /* byte 12: active model, 0 = none */
      int32_t base;  /* byte 16: base model */
      kq_md_slot slot[1000];  /* byte 20: model slots 1..1000 at slot[n-1] */
      char cutpath[260];  /* byte 28020: cut-model path */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MD) == 28280, "MD size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MD, limit) == 0, "MD.limit offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MD, nopen) == 4, "MD.nopen offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MD, current) == 8, "MD.current offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MD, active) == 12, "MD.active offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MD, base) == 16, "MD.base offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MD, slot) == 20, "MD.slot offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MD, cutpath) == 28020, "MD.cutpath offset");
KQ_BLOCK(kq_blk_MD, MD);

/* MDCVT: 48 bytes */
struct kq_blk_MDCVT {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MDCVT) == 48, "MDCVT size");
KQ_BLOCK(kq_blk_MDCVT, MDCVT);

/* MDFIL: 1024 bytes */
struct kq_blk_MDFIL {
  union {
    int32_t w[256];
    int16_t h[512];
    unsigned char b[1024];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MDFIL) == 1024, "MDFIL size");
KQ_BLOCK(kq_blk_MDFIL, MDFIL);

/* MDINF: 80 bytes */
struct kq_blk_MDINF {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
    struct {
      char text[80];  /* byte 0 */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MDINF) == 80, "MDINF size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MDINF, text) == 0, "MDINF.text offset");
KQ_BLOCK(kq_blk_MDINF, MDINF);

/* MDINF2: 8 bytes */
struct kq_blk_MDINF2 {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MDINF2) == 8, "MDINF2 size");
KQ_BLOCK(kq_blk_MDINF2, MDINF2);

/* MDL3D: 96 bytes */
struct kq_blk_MDL3D {
  union {
    int32_t w[24];
    int16_t h[48];
    unsigned char b[96];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MDL3D) == 96, "MDL3D size");
KQ_BLOCK(kq_blk_MDL3D, MDL3D);

/* MDL3D_V2: 48 bytes */
struct kq_blk_MDL3D_V2 {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MDL3D_V2) == 48, "MDL3D_V2 size");
KQ_BLOCK(kq_blk_MDL3D_V2, MDL3D_V2);

/* MDLCTL: 8 bytes */
struct kq_blk_MDLCTL {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MDLCTL) == 8, "MDLCTL size");
KQ_BLOCK(kq_blk_MDLCTL, MDLCTL);

/* MDWRK: 224 bytes */
struct kq_blk_MDWRK {
  union {
    int32_t w[56];
    int16_t h[112];
    unsigned char b[224];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MDWRK) == 224, "MDWRK size");
KQ_BLOCK(kq_blk_MDWRK, MDWRK);

/* MD_V2: 712 bytes */
struct kq_blk_MD_V2 {
  union {
    int32_t w[178];
    int16_t h[356];
    unsigned char b[712];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MD_V2) == 712, "MD_V2 size");
KQ_BLOCK(kq_blk_MD_V2, MD_V2);

/* MIDRMCM: 1000000 bytes */
struct kq_blk_MIDRMCM {
  union {
    int32_t w[250000];
    int16_t h[500000];
    unsigned char b[1000000];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MIDRMCM) == 1000000, "MIDRMCM size");
KQ_BLOCK(kq_blk_MIDRMCM, MIDRMCM);

/* MIMG1: 8032 bytes */
struct kq_blk_MIMG1 {
  union {
    int32_t w[2008];
    int16_t h[4016];
    unsigned char b[8032];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MIMG1) == 8032, "MIMG1 size");
KQ_BLOCK(kq_blk_MIMG1, MIMG1);

/* MIMG1_V2: 144 bytes */
struct kq_blk_MIMG1_V2 {
  union {
    int32_t w[36];
    int16_t h[72];
    unsigned char b[144];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MIMG1_V2) == 144, "MIMG1_V2 size");
KQ_BLOCK(kq_blk_MIMG1_V2, MIMG1_V2);

/* MIMG2_3: 24000 bytes */
struct kq_blk_MIMG2_3 {
  union {
    int32_t w[6000];
    int16_t h[12000];
    unsigned char b[24000];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MIMG2_3) == 24000, "MIMG2_3 size");
KQ_BLOCK(kq_blk_MIMG2_3, MIMG2_3);

/* MIMG2_3_V2: 304 bytes */
struct kq_blk_MIMG2_3_V2 {
  union {
    int32_t w[76];
    int16_t h[152];
    unsigned char b[304];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MIMG2_3_V2) == 304, "MIMG2_3_V2 size");
KQ_BLOCK(kq_blk_MIMG2_3_V2, MIMG2_3_V2);

/* MIMG2_V2: 912 bytes */
struct kq_blk_MIMG2_V2 {
  union {
    int32_t w[228];
    int16_t h[456];
    unsigned char b[912];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MIMG2_V2) == 912, "MIMG2_V2 size");
KQ_BLOCK(kq_blk_MIMG2_V2, MIMG2_V2);

/* MIMG3: 48 bytes */
struct kq_blk_MIMG3 {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MIMG3) == 48, "MIMG3 size");
KQ_BLOCK(kq_blk_MIMG3, MIMG3);

/* MIMG3_V2: 32 bytes */
struct kq_blk_MIMG3_V2 {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MIMG3_V2) == 32, "MIMG3_V2 size");
KQ_BLOCK(kq_blk_MIMG3_V2, MIMG3_V2);

/* MLCOM: 464 bytes */
struct kq_blk_MLCOM {
  union {
    int32_t w[116];
    int16_t h[232];
    unsigned char b[464];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MLCOM) == 464, "MLCOM size");
KQ_BLOCK(kq_blk_MLCOM, MLCOM);

/* MMDTA: 64 bytes */
struct kq_blk_MMDTA {
  union {
    int32_t w[16];
    int16_t h[32];
    unsigned char b[64];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MMDTA) == 64, "MMDTA size");
KQ_BLOCK(kq_blk_MMDTA, MMDTA);

/* MODAL: 32 bytes */
struct kq_blk_MODAL {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MODAL) == 32, "MODAL size");
KQ_BLOCK(kq_blk_MODAL, MODAL);

/* MODEL: 128 bytes */
struct kq_blk_MODEL {
  union {
    int32_t w[32];
    int16_t h[64];
    unsigned char b[128];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MODEL) == 128, "MODEL size");
KQ_BLOCK(kq_blk_MODEL, MODEL);

/* MODEL_V2: 64 bytes */
struct kq_blk_MODEL_V2 {
  union {
    int32_t w[16];
    int16_t h[32];
    unsigned char b[64];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MODEL_V2) == 64, "MODEL_V2 size");
KQ_BLOCK(kq_blk_MODEL_V2, MODEL_V2);

/* MRKDT: 64 bytes */
struct kq_blk_MRKDT {
  union {
    int32_t w[16];
    int16_t h[32];
    unsigned char b[64];
    struct {
      int32_t mark[7][2];  /* byte 0: the set-start marks 991, 992, 993, 999, 1999, 2999, 3999 */
      int32_t unused[2];
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MRKDT) == 64, "MRKDT size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_MRKDT, mark) == 0, "MRKDT.mark offset");
KQ_BLOCK(kq_blk_MRKDT, MRKDT);

/* MSGMNU: 6080 bytes */
struct kq_blk_MSGMNU {
  union {
    int32_t w[1520];
    int16_t h[3040];
    unsigned char b[6080];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MSGMNU) == 6080, "MSGMNU size");
KQ_BLOCK(kq_blk_MSGMNU, MSGMNU);

/* MSGNS: 1296 bytes */
struct kq_blk_MSGNS {
  union {
    int32_t w[324];
    int16_t h[648];
    unsigned char b[1296];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_MSGNS) == 1296, "MSGNS size");
KQ_BLOCK(kq_blk_MSGNS, MSGNS);

/* NDFSC: 2464 bytes */
struct kq_blk_NDFSC {
  union {
    int32_t w[616];
    int16_t h[1232];
    unsigned char b[2464];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NDFSC) == 2464, "NDFSC size");
KQ_BLOCK(kq_blk_NDFSC, NDFSC);

/* NT2BUF: 80 bytes */
struct kq_blk_NT2BUF {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NT2BUF) == 80, "NT2BUF size");
KQ_BLOCK(kq_blk_NT2BUF, NT2BUF);

/* NT2LNBF: 4 bytes */
struct kq_blk_NT2LNBF {
  union {
    int32_t w[1];
    int16_t h[2];
    unsigned char b[4];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NT2LNBF) == 4, "NT2LNBF size");
KQ_BLOCK(kq_blk_NT2LNBF, NT2LNBF);

/* NT2LNBK: 4 bytes */
struct kq_blk_NT2LNBK {
  union {
    int32_t w[1];
    int16_t h[2];
    unsigned char b[4];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NT2LNBK) == 4, "NT2LNBK size");
KQ_BLOCK(kq_blk_NT2LNBK, NT2LNBK);

/* NT2SAV: 16 bytes */
struct kq_blk_NT2SAV {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NT2SAV) == 16, "NT2SAV size");
KQ_BLOCK(kq_blk_NT2SAV, NT2SAV);

/* NT2UNDO: 32 bytes */
struct kq_blk_NT2UNDO {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NT2UNDO) == 32, "NT2UNDO size");
KQ_BLOCK(kq_blk_NT2UNDO, NT2UNDO);

/* NTCOM: 720 bytes */
struct kq_blk_NTCOM {
  union {
    int32_t w[180];
    int16_t h[360];
    unsigned char b[720];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NTCOM) == 720, "NTCOM size");
KQ_BLOCK(kq_blk_NTCOM, NTCOM);

/* NTGEO: 64 bytes */
struct kq_blk_NTGEO {
  union {
    int32_t w[16];
    int16_t h[32];
    unsigned char b[64];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NTGEO) == 64, "NTGEO size");
KQ_BLOCK(kq_blk_NTGEO, NTGEO);

/* NTPOS: 16 bytes */
struct kq_blk_NTPOS {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NTPOS) == 16, "NTPOS size");
KQ_BLOCK(kq_blk_NTPOS, NTPOS);

/* NTSPC: 80 bytes */
struct kq_blk_NTSPC {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_NTSPC) == 80, "NTSPC size");
KQ_BLOCK(kq_blk_NTSPC, NTSPC);

/* OFCM1: 48 bytes */
struct kq_blk_OFCM1 {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_OFCM1) == 48, "OFCM1 size");
KQ_BLOCK(kq_blk_OFCM1, OFCM1);

/* OFCM2: 880 bytes */
struct kq_blk_OFCM2 {
  union {
    int32_t w[220];
    int16_t h[440];
    unsigned char b[880];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_OFCM2) == 880, "OFCM2 size");
KQ_BLOCK(kq_blk_OFCM2, OFCM2);

/* OFIBT: 289728 bytes */
struct kq_blk_OFIBT {
  union {
    int32_t w[72432];
    int16_t h[144864];
    unsigned char b[289728];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_OFIBT) == 289728, "OFIBT size");
KQ_BLOCK(kq_blk_OFIBT, OFIBT);

/* ORCOM: 8 bytes */
struct kq_blk_ORCOM {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ORCOM) == 8, "ORCOM size");
KQ_BLOCK(kq_blk_ORCOM, ORCOM);

/* OS2ONLY: 2688 bytes */
struct kq_blk_OS2ONLY {
  union {
    int32_t w[672];
    int16_t h[1344];
    unsigned char b[2688];
    struct {
      unsigned char pad_0[60];
      char sem[17];  /* byte 60 */
      char shr[23];  /* byte 77 */
      unsigned char pad_1[2268];
      char tempname[9];  /* byte 2368 */
      unsigned char pad_2[197];
      int16_t h1287;  /* byte 2574 */
      unsigned char pad_3[14];
      char title[14];  /* byte 2590 */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_OS2ONLY) == 2688, "OS2ONLY size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_OS2ONLY, sem) == 60, "OS2ONLY.sem offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_OS2ONLY, shr) == 77, "OS2ONLY.shr offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_OS2ONLY, tempname) == 2368, "OS2ONLY.tempname offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_OS2ONLY, h1287) == 2574, "OS2ONLY.h1287 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_OS2ONLY, title) == 2590, "OS2ONLY.title offset");
KQ_BLOCK(kq_blk_OS2ONLY, OS2ONLY);

/* OUTPARM: 592 bytes */
struct kq_blk_OUTPARM {
  union {
    int32_t w[148];
    int16_t h[296];
    unsigned char b[592];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_OUTPARM) == 592, "OUTPARM size");
KQ_BLOCK(kq_blk_OUTPARM, OUTPARM);

/* OVLY: 10464 bytes */
struct kq_blk_OVLY {
  union {
    int32_t w[2616];
    int16_t h[5232];
    unsigned char b[10464];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_OVLY) == 10464, "OVLY size");
KQ_BLOCK(kq_blk_OVLY, OVLY);

/* PARTSC1: 104 bytes */
struct kq_blk_PARTSC1 {
  union {
    int32_t w[26];
    int16_t h[52];
    unsigned char b[104];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PARTSC1) == 104, "PARTSC1 size");
KQ_BLOCK(kq_blk_PARTSC1, PARTSC1);

/* PARTSC2: 616 bytes */
struct kq_blk_PARTSC2 {
  union {
    int32_t w[154];
    int16_t h[308];
    unsigned char b[616];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PARTSC2) == 616, "PARTSC2 size");
KQ_BLOCK(kq_blk_PARTSC2, PARTSC2);

/* PARTSC3: 790944 bytes */
struct kq_blk_PARTSC3 {
  union {
    int32_t w[197736];
    int16_t h[395472];
    unsigned char b[790944];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PARTSC3) == 790944, "PARTSC3 size");
KQ_BLOCK(kq_blk_PARTSC3, PARTSC3);

/* PARTSCOM: 344 bytes */
struct kq_blk_PARTSCOM {
  union {
    int32_t w[86];
    int16_t h[172];
    unsigned char b[344];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PARTSCOM) == 344, "PARTSCOM size");
KQ_BLOCK(kq_blk_PARTSCOM, PARTSCOM);

/* PARTSLIB: 1624 bytes */
struct kq_blk_PARTSLIB {
  union {
    int32_t w[406];
    int16_t h[812];
    unsigned char b[1624];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PARTSLIB) == 1624, "PARTSLIB size");
KQ_BLOCK(kq_blk_PARTSLIB, PARTSLIB);

/* PARTSSYS: 13352 bytes */
struct kq_blk_PARTSSYS {
  union {
    int32_t w[3338];
    int16_t h[6676];
    unsigned char b[13352];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PARTSSYS) == 13352, "PARTSSYS size");
KQ_BLOCK(kq_blk_PARTSSYS, PARTSSYS);

/* PATTN: 576 bytes */
struct kq_blk_PATTN {
  union {
    int32_t w[144];
    int16_t h[288];
    unsigned char b[576];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PATTN) == 576, "PATTN size");
KQ_BLOCK(kq_blk_PATTN, PATTN);

/* PDAUTO: 64 bytes */
struct kq_blk_PDAUTO {
  union {
    int32_t w[16];
    int16_t h[32];
    unsigned char b[64];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PDAUTO) == 64, "PDAUTO size");
KQ_BLOCK(kq_blk_PDAUTO, PDAUTO);

/* PDFILE: 552 bytes */
struct kq_blk_PDFILE {
  union {
    int32_t w[138];
    int16_t h[276];
    unsigned char b[552];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PDFILE) == 552, "PDFILE size");
KQ_BLOCK(kq_blk_PDFILE, PDFILE);

/* PDSTAT: 8 bytes */
struct kq_blk_PDSTAT {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PDSTAT) == 8, "PDSTAT size");
KQ_BLOCK(kq_blk_PDSTAT, PDSTAT);

/* PDTOLER: 112 bytes */
struct kq_blk_PDTOLER {
  union {
    int32_t w[28];
    int16_t h[56];
    unsigned char b[112];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PDTOLER) == 112, "PDTOLER size");
KQ_BLOCK(kq_blk_PDTOLER, PDTOLER);

/* PERSP: 392 bytes */
struct kq_blk_PERSP {
  union {
    int32_t w[98];
    int16_t h[196];
    unsigned char b[392];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PERSP) == 392, "PERSP size");
KQ_BLOCK(kq_blk_PERSP, PERSP);

/* PFDEF: 624 bytes */
struct kq_blk_PFDEF {
  union {
    int32_t w[156];
    int16_t h[312];
    unsigned char b[624];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PFDEF) == 624, "PFDEF size");
KQ_BLOCK(kq_blk_PFDEF, PFDEF);

/* PLDJ: 126016 bytes */
struct kq_blk_PLDJ {
  union {
    int32_t w[31504];
    int16_t h[63008];
    unsigned char b[126016];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PLDJ) == 126016, "PLDJ size");
KQ_BLOCK(kq_blk_PLDJ, PLDJ);

/* PLDMOD: 8848 bytes */
struct kq_blk_PLDMOD {
  union {
    int32_t w[2212];
    int16_t h[4424];
    unsigned char b[8848];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PLDMOD) == 8848, "PLDMOD size");
KQ_BLOCK(kq_blk_PLDMOD, PLDMOD);

/* PLDT: 572 bytes */
struct kq_blk_PLDT {
  union {
    int32_t w[143];
    int16_t h[286];
    unsigned char b[572];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PLDT) == 572, "PLDT size");
KQ_BLOCK(kq_blk_PLDT, PLDT);

/* PLMENU: 528 bytes */
struct kq_blk_PLMENU {
  union {
    int32_t w[132];
    int16_t h[264];
    unsigned char b[528];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PLMENU) == 528, "PLMENU size");
KQ_BLOCK(kq_blk_PLMENU, PLMENU);

/* PMNC: 1312 bytes */
struct kq_blk_PMNC {
  union {
    int32_t w[328];
    int16_t h[656];
    unsigned char b[1312];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PMNC) == 1312, "PMNC size");
KQ_BLOCK(kq_blk_PMNC, PMNC);

/* PROFILE: 16 bytes */
struct kq_blk_PROFILE {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PROFILE) == 16, "PROFILE size");
KQ_BLOCK(kq_blk_PROFILE, PROFILE);

/* PTCOM: 128 bytes */
struct kq_blk_PTCOM {
  union {
    int32_t w[32];
    int16_t h[64];
    unsigned char b[128];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_PTCOM) == 128, "PTCOM size");
KQ_BLOCK(kq_blk_PTCOM, PTCOM);

/* RCSSR: 96 bytes */
struct kq_blk_RCSSR {
  union {
    int32_t w[24];
    int16_t h[48];
    unsigned char b[96];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_RCSSR) == 96, "RCSSR size");
KQ_BLOCK(kq_blk_RCSSR, RCSSR);

/* RECVR: 8 bytes */
struct kq_blk_RECVR {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_RECVR) == 8, "RECVR size");
KQ_BLOCK(kq_blk_RECVR, RECVR);

/* RECVR_V2: 8 bytes */
struct kq_blk_RECVR_V2 {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_RECVR_V2) == 8, "RECVR_V2 size");
KQ_BLOCK(kq_blk_RECVR_V2, RECVR_V2);

/* RLCOM: 304 bytes */
struct kq_blk_RLCOM {
  union {
    int32_t w[76];
    int16_t h[152];
    unsigned char b[304];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_RLCOM) == 304, "RLCOM size");
KQ_BLOCK(kq_blk_RLCOM, RLCOM);

/* ROT: 48 bytes */
struct kq_blk_ROT {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ROT) == 48, "ROT size");
KQ_BLOCK(kq_blk_ROT, ROT);

/* RPXRP: 256 bytes */
struct kq_blk_RPXRP {
  union {
    int32_t w[64];
    int16_t h[128];
    unsigned char b[256];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_RPXRP) == 256, "RPXRP size");
KQ_BLOCK(kq_blk_RPXRP, RPXRP);

/* SBSETC: 80 bytes */
struct kq_blk_SBSETC {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
    struct {
      char cwd[80];  /* byte 0: current directory at start-up, not terminated */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SBSETC) == 80, "SBSETC size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SBSETC, cwd) == 0, "SBSETC.cwd offset");
KQ_BLOCK(kq_blk_SBSETC, SBSETC);

/* SBSETI: 32 bytes */
struct kq_blk_SBSETI {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SBSETI) == 32, "SBSETI size");
KQ_BLOCK(kq_blk_SBSETI, SBSETI);

/* SCHCTL: 1136 bytes */
struct kq_blk_SCHCTL {
  union {
    int32_t w[284];
    int16_t h[568];
    unsigned char b[1136];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SCHCTL) == 1136, "SCHCTL size");
KQ_BLOCK(kq_blk_SCHCTL, SCHCTL);

/* SCHEDULE: 140992 bytes */
struct kq_blk_SCHEDULE {
  union {
    int32_t w[35248];
    int16_t h[70496];
    unsigned char b[140992];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SCHEDULE) == 140992, "SCHEDULE size");
KQ_BLOCK(kq_blk_SCHEDULE, SCHEDULE);

/* Scope: 144 bytes */
struct kq_blk_Scope {
  union {
    int32_t w[36];
    int16_t h[72];
    unsigned char b[144];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_Scope) == 144, "Scope size");
KQ_BLOCK(kq_blk_Scope, Scope);

/* SCTON: 768 bytes, the work values and results of the section and mass properties.
 * The 14 results are AREA XBAR YBAR IY-Y IX-Y IX-X RY-Y RX-X ZETA IPY-Y IPX-X RPY-Y
 * RPX-X LEN (mass: ID WT XBAR YBAR ZBAR IXX IYY IZZ PXY PXZ PYZ DENS VOL LENG); the 8
 * moduli MD_X1 MD_X2 MD_Y1 MD_Y2 MD_PX1 MD_PX2 MD_PY1 MD_PY2; the ten sums area, x, y,
 * x^2, x y, y^2 and four third-order slots. */
struct kq_blk_SCTON {
  union {
    int32_t w[192];
    int16_t h[384];
    unsigned char b[768];
    struct {
      int32_t step;         /* byte 0: 0 none, 5 combined, 4 interim note */
      int32_t totstart;     /* byte 4: 0 until the first region is combined */
      double wtfact;        /* byte 8: weight factor, negative when subtracted */
      int32_t notelin[28];  /* byte 16: 14 element pointers of the note lines */
      int32_t cenmark[2];   /* byte 128: the centroid mark */
      int32_t w34_37[4];    /* byte 136 */
      double seglen;        /* byte 152 */
      double totarea;       /* byte 160 */
      double totxbar;       /* byte 168 */
      double totybar;       /* byte 176 */
      double totixy;        /* byte 184 */
      double totixx;        /* byte 192 */
      double totiyy;        /* byte 200 */
      double totang;        /* byte 208: degrees */
      double totipx;        /* byte 216 */
      double totipy;        /* byte 224 */
      double d232;          /* byte 232 */
      double totrx;         /* byte 240 */
      double totry;         /* byte 248 */
      double totrpy;        /* byte 256 */
      double totrpx;        /* byte 264 */
      double totlen;        /* byte 272 */
      double reglen;        /* byte 280 */
      double d288;          /* byte 288 */
      int32_t segmode;      /* byte 296: 0 vertex, 3 close, -1 zero area */
      int32_t w75;          /* byte 300 */
      double results[14];   /* byte 304 */
      double prevpt[2];     /* byte 416 */
      double thick;         /* byte 432 */
      double elmsum[10];    /* byte 440 */
      double regsum[10];    /* byte 520 */
      int32_t segstate;     /* byte 600: 10 x thin + started */
      int32_t w151;         /* byte 604 */
      double moduli[8];     /* byte 608 */
      int32_t modlin[16];   /* byte 672: 8 element pointers of the modulus lines */
      double refpt[2];      /* byte 736 */
      int32_t regno;        /* byte 752 */
      int32_t massmode;     /* byte 756: 0 section, 1 mass */
      int32_t clsadd;       /* byte 760: a closing line was added */
      int32_t lang;         /* byte 764: 0 English, else Japanese */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SCTON) == 768, "SCTON size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, step) == 0, "SCTON.step offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totstart) == 4, "SCTON.totstart offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, wtfact) == 8, "SCTON.wtfact offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, notelin) == 16, "SCTON.notelin offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, cenmark) == 128, "SCTON.cenmark offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, seglen) == 152, "SCTON.seglen offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totarea) == 160, "SCTON.totarea offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totxbar) == 168, "SCTON.totxbar offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totybar) == 176, "SCTON.totybar offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totixy) == 184, "SCTON.totixy offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totixx) == 192, "SCTON.totixx offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totiyy) == 200, "SCTON.totiyy offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totang) == 208, "SCTON.totang offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totipx) == 216, "SCTON.totipx offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totipy) == 224, "SCTON.totipy offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totrx) == 240, "SCTON.totrx offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totry) == 248, "SCTON.totry offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totrpy) == 256, "SCTON.totrpy offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totrpx) == 264, "SCTON.totrpx offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, totlen) == 272, "SCTON.totlen offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, reglen) == 280, "SCTON.reglen offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, segmode) == 296, "SCTON.segmode offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, results) == 304, "SCTON.results offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, prevpt) == 416, "SCTON.prevpt offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, thick) == 432, "SCTON.thick offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, elmsum) == 440, "SCTON.elmsum offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, regsum) == 520, "SCTON.regsum offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, segstate) == 600, "SCTON.segstate offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, moduli) == 608, "SCTON.moduli offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, modlin) == 672, "SCTON.modlin offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, refpt) == 736, "SCTON.refpt offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, regno) == 752, "SCTON.regno offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, massmode) == 756, "SCTON.massmode offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, clsadd) == 760, "SCTON.clsadd offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_SCTON, lang) == 764, "SCTON.lang offset");
KQ_BLOCK(kq_blk_SCTON, SCTON);

/* SETAT: 8 bytes */
struct kq_blk_SETAT {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SETAT) == 8, "SETAT size");
KQ_BLOCK(kq_blk_SETAT, SETAT);

/* SETSV: 112 bytes */
struct kq_blk_SETSV {
  union {
    int32_t w[28];
    int16_t h[56];
    unsigned char b[112];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SETSV) == 112, "SETSV size");
KQ_BLOCK(kq_blk_SETSV, SETSV);

/* SFDAT: 48 bytes */
struct kq_blk_SFDAT {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SFDAT) == 48, "SFDAT size");
KQ_BLOCK(kq_blk_SFDAT, SFDAT);

/* SFNT1: 24 bytes */
struct kq_blk_SFNT1 {
  union {
    int32_t w[6];
    int16_t h[12];
    unsigned char b[24];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SFNT1) == 24, "SFNT1 size");
KQ_BLOCK(kq_blk_SFNT1, SFNT1);

/* SFNT2: 8 bytes */
struct kq_blk_SFNT2 {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SFNT2) == 8, "SFNT2 size");
KQ_BLOCK(kq_blk_SFNT2, SFNT2);

/* SGTRM: 32 bytes */
struct kq_blk_SGTRM {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SGTRM) == 32, "SGTRM size");
KQ_BLOCK(kq_blk_SGTRM, SGTRM);

/* SMTRN: 16 bytes */
struct kq_blk_SMTRN {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SMTRN) == 16, "SMTRN size");
KQ_BLOCK(kq_blk_SMTRN, SMTRN);

/* SPLMD: 816 bytes */
struct kq_blk_SPLMD {
  union {
    int32_t w[204];
    int16_t h[408];
    unsigned char b[816];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SPLMD) == 816, "SPLMD size");
KQ_BLOCK(kq_blk_SPLMD, SPLMD);

/* SRNBX: 320 bytes */
struct kq_blk_SRNBX {
  union {
    int32_t w[80];
    int16_t h[160];
    unsigned char b[320];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SRNBX) == 320, "SRNBX size");
KQ_BLOCK(kq_blk_SRNBX, SRNBX);

/* SRPAT: 432 bytes */
struct kq_blk_SRPAT {
  union {
    int32_t w[108];
    int16_t h[216];
    unsigned char b[432];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SRPAT) == 432, "SRPAT size");
KQ_BLOCK(kq_blk_SRPAT, SRPAT);

/* SRPT2: 8 bytes */
struct kq_blk_SRPT2 {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SRPT2) == 8, "SRPT2 size");
KQ_BLOCK(kq_blk_SRPT2, SRPT2);

/* SRTXT2: 16 bytes */
struct kq_blk_SRTXT2 {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SRTXT2) == 16, "SRTXT2 size");
KQ_BLOCK(kq_blk_SRTXT2, SRTXT2);

/* STARTUP: 824 bytes */
struct kq_blk_STARTUP {
  union {
    int32_t w[206];
    int16_t h[412];
    unsigned char b[824];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_STARTUP) == 824, "STARTUP size");
KQ_BLOCK(kq_blk_STARTUP, STARTUP);

/* STFL: 32 bytes */
struct kq_blk_STFL {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
    struct {
      char text[26];  /* byte 0 */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_STFL) == 32, "STFL size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_STFL, text) == 0, "STFL.text offset");
KQ_BLOCK(kq_blk_STFL, STFL);

/* STRTBL: 4016 bytes */
struct kq_blk_STRTBL {
  union {
    int32_t w[1004];
    int16_t h[2008];
    unsigned char b[4016];
    struct {
      int32_t src[200]; /* word i: position of the group element entry i shows, 0 cleared */
      int32_t dsp[200]; /* word 200 + i: position of the display element made for it */
      int32_t aux[200]; /* word 400 + i: a third word moved with the other two */
      int32_t pad_0;
      int32_t count;    /* word 601: entries in use (at most 200 are read) */
      int32_t pad_1[402];
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_STRTBL) == 4016, "STRTBL size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_STRTBL, dsp) == 800, "STRTBL.dsp offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_STRTBL, aux) == 1600, "STRTBL.aux offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_STRTBL, count) == 2404, "STRTBL.count offset");
KQ_BLOCK(kq_blk_STRTBL, STRTBL);

/* SUBCORE: 16 bytes */
struct kq_blk_SUBCORE {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SUBCORE) == 16, "SUBCORE size");
KQ_BLOCK(kq_blk_SUBCORE, SUBCORE);

/* SVB: 2096 bytes */
struct kq_blk_SVB {
  union {
    int32_t w[524];
    int16_t h[1048];
    unsigned char b[2096];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SVB) == 2096, "SVB size");
KQ_BLOCK(kq_blk_SVB, SVB);

/* SVDIM: 496 bytes */
struct kq_blk_SVDIM {
  union {
    int32_t w[124];
    int16_t h[248];
    unsigned char b[496];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SVDIM) == 496, "SVDIM size");
KQ_BLOCK(kq_blk_SVDIM, SVDIM);

/* SYCOM: 304 bytes */
struct kq_blk_SYCOM {
  union {
    int32_t w[76];
    int16_t h[152];
    unsigned char b[304];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SYCOM) == 304, "SYCOM size");
KQ_BLOCK(kq_blk_SYCOM, SYCOM);

/* SYDTA: 5168 bytes */
struct kq_blk_SYDTA {
  union {
    int32_t w[1292];
    int16_t h[2584];
    unsigned char b[5168];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SYDTA) == 5168, "SYDTA size");
KQ_BLOCK(kq_blk_SYDTA, SYDTA);

/* SYPRM: 368 bytes */
struct kq_blk_SYPRM {
  union {
    int32_t w[92];
    int16_t h[184];
    unsigned char b[368];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SYPRM) == 368, "SYPRM size");
KQ_BLOCK(kq_blk_SYPRM, SYPRM);

/* SYSCOL: 120 bytes */
struct kq_blk_SYSCOL {
  union {
    int32_t w[30];
    int16_t h[60];
    unsigned char b[120];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_SYSCOL) == 120, "SYSCOL size");
KQ_BLOCK(kq_blk_SYSCOL, SYSCOL);

/* TABLE: 608 bytes */
struct kq_blk_TABLE {
  union {
    int32_t w[152];
    int16_t h[304];
    unsigned char b[608];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TABLE) == 608, "TABLE size");
KQ_BLOCK(kq_blk_TABLE, TABLE);

/* TBL_FILE: 160 bytes */
struct kq_blk_TBL_FILE {
  union {
    int32_t w[40];
    int16_t h[80];
    unsigned char b[160];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TBL_FILE) == 160, "TBL_FILE size");
KQ_BLOCK(kq_blk_TBL_FILE, TBL_FILE);

/* TBL_TRAP: 176 bytes */
struct kq_blk_TBL_TRAP {
  union {
    int32_t w[44];
    int16_t h[88];
    unsigned char b[176];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TBL_TRAP) == 176, "TBL_TRAP size");
KQ_BLOCK(kq_blk_TBL_TRAP, TBL_TRAP);

/* TMPCR: 16416 bytes */
struct kq_blk_TMPCR {
  union {
    int32_t w[4104];
    int16_t h[8208];
    unsigned char b[16416];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TMPCR) == 16416, "TMPCR size");
KQ_BLOCK(kq_blk_TMPCR, TMPCR);

/* TolvaEvInf_RBuf: 6160 bytes */
struct kq_blk_TolvaEvInf_RBuf {
  union {
    int32_t w[1540];
    int16_t h[3080];
    unsigned char b[6160];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TolvaEvInf_RBuf) == 6160, "TolvaEvInf_RBuf size");
KQ_BLOCK(kq_blk_TolvaEvInf_RBuf, TolvaEvInf_RBuf);

/* Tolvevent: 168 bytes */
struct kq_blk_Tolvevent {
  union {
    int32_t w[42];
    int16_t h[84];
    unsigned char b[168];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_Tolvevent) == 168, "Tolvevent size");
KQ_BLOCK(kq_blk_Tolvevent, Tolvevent);

/* Tolvptr: 72 bytes */
struct kq_blk_Tolvptr {
  union {
    int32_t w[18];
    int16_t h[36];
    unsigned char b[72];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_Tolvptr) == 72, "Tolvptr size");
KQ_BLOCK(kq_blk_Tolvptr, Tolvptr);

/* TRELEM: 8 bytes */
struct kq_blk_TRELEM {
  union {
    int32_t w[2];
    int16_t h[4];
    unsigned char b[8];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TRELEM) == 8, "TRELEM size");
KQ_BLOCK(kq_blk_TRELEM, TRELEM);

/* TRVSV: 2016 bytes */
struct kq_blk_TRVSV {
  union {
    int32_t w[504];
    int16_t h[1008];
    unsigned char b[2016];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TRVSV) == 2016, "TRVSV size");
KQ_BLOCK(kq_blk_TRVSV, TRVSV);

/* TRVSV_V2: 208 bytes */
struct kq_blk_TRVSV_V2 {
  union {
    int32_t w[52];
    int16_t h[104];
    unsigned char b[208];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TRVSV_V2) == 208, "TRVSV_V2 size");
KQ_BLOCK(kq_blk_TRVSV_V2, TRVSV_V2);

/* TXTCM: 80 bytes */
struct kq_blk_TXTCM {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TXTCM) == 80, "TXTCM size");
KQ_BLOCK(kq_blk_TXTCM, TXTCM);

/* TXTDF: 80 bytes */
struct kq_blk_TXTDF {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TXTDF) == 80, "TXTDF size");
KQ_BLOCK(kq_blk_TXTDF, TXTDF);

/* TXWDW: 176 bytes */
struct kq_blk_TXWDW {
  union {
    int32_t w[44];
    int16_t h[88];
    unsigned char b[176];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TXWDW) == 176, "TXWDW size");
KQ_BLOCK(kq_blk_TXWDW, TXWDW);

/* TXWRK: 3824 bytes */
struct kq_blk_TXWRK {
  union {
    int32_t w[956];
    int16_t h[1912];
    unsigned char b[3824];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TXWRK) == 3824, "TXWRK size");
KQ_BLOCK(kq_blk_TXWRK, TXWRK);

/* TYCOM: 32 bytes */
struct kq_blk_TYCOM {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TYCOM) == 32, "TYCOM size");
KQ_BLOCK(kq_blk_TYCOM, TYCOM);

/* TYWTH: 80 bytes */
struct kq_blk_TYWTH {
  union {
    int32_t w[20];
    int16_t h[40];
    unsigned char b[80];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_TYWTH) == 80, "TYWTH size");
KQ_BLOCK(kq_blk_TYWTH, TYWTH);

/* UECTL: 128 bytes */
struct kq_blk_UECTL {
  union {
    int32_t w[32];
    int16_t h[64];
    unsigned char b[128];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_UECTL) == 128, "UECTL size");
KQ_BLOCK(kq_blk_UECTL, UECTL);

/* UEHDL: 16 bytes */
struct kq_blk_UEHDL {
  union {
    int32_t w[4];
    int16_t h[8];
    unsigned char b[16];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_UEHDL) == 16, "UEHDL size");
KQ_BLOCK(kq_blk_UEHDL, UEHDL);

/* UELST: 64 bytes */
struct kq_blk_UELST {
  union {
    int32_t w[16];
    int16_t h[32];
    unsigned char b[64];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_UELST) == 64, "UELST size");
KQ_BLOCK(kq_blk_UELST, UELST);

/* UEPRM: 48 bytes */
struct kq_blk_UEPRM {
  union {
    int32_t w[12];
    int16_t h[24];
    unsigned char b[48];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_UEPRM) == 48, "UEPRM size");
KQ_BLOCK(kq_blk_UEPRM, UEPRM);

/* ULOGON: 88 bytes */
struct kq_blk_ULOGON {
  union {
    int32_t w[22];
    int16_t h[44];
    unsigned char b[88];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_ULOGON) == 88, "ULOGON size");
KQ_BLOCK(kq_blk_ULOGON, ULOGON);

/* UNITS: 40 bytes */
struct kq_blk_UNITS {
  union {
    int32_t w[10];
    int16_t h[20];
    unsigned char b[40];
    struct {
      double mm_per_inch;  /* byte 0 */
      double lentol;  /* byte 8 */
      double d16;  /* byte 16 */
      double d24;  /* byte 24 */
      double d32;  /* byte 32 */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_UNITS) == 40, "UNITS size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_UNITS, mm_per_inch) == 0, "UNITS.mm_per_inch offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_UNITS, lentol) == 8, "UNITS.lentol offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_UNITS, d16) == 16, "UNITS.d16 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_UNITS, d24) == 24, "UNITS.d24 offset");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_UNITS, d32) == 32, "UNITS.d32 offset");
KQ_BLOCK(kq_blk_UNITS, UNITS);

/* UTLTY: 864 bytes */
struct kq_blk_UTLTY {
  union {
    int32_t w[216];
    int16_t h[432];
    unsigned char b[864];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_UTLTY) == 864, "UTLTY size");
KQ_BLOCK(kq_blk_UTLTY, UTLTY);

/* UTSPL: 40000 bytes */
struct kq_blk_UTSPL {
  union {
    int32_t w[10000];
    int16_t h[20000];
    unsigned char b[40000];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_UTSPL) == 40000, "UTSPL size");
KQ_BLOCK(kq_blk_UTSPL, UTSPL);

/* V2V3MD: 30144 bytes */
struct kq_blk_V2V3MD {
  union {
    int32_t w[7536];
    int16_t h[15072];
    unsigned char b[30144];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_V2V3MD) == 30144, "V2V3MD size");
KQ_BLOCK(kq_blk_V2V3MD, V2V3MD);

/* V2V3MD_DEBUG_FILE: 4 bytes */
struct kq_blk_V2V3MD_DEBUG_FILE {
  union {
    int32_t w[1];
    int16_t h[2];
    unsigned char b[4];
    struct {
      int32_t text;  /* byte 0: handle of the text "debug.dat" */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_V2V3MD_DEBUG_FILE) == 4, "V2V3MD_DEBUG_FILE size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_V2V3MD_DEBUG_FILE, text) == 0, "V2V3MD_DEBUG_FILE.text offset");
KQ_BLOCK(kq_blk_V2V3MD_DEBUG_FILE, V2V3MD_DEBUG_FILE);

/* V2V3MD_DEBUG_OPT: 4 bytes */
struct kq_blk_V2V3MD_DEBUG_OPT {
  union {
    int32_t w[1];
    int16_t h[2];
    unsigned char b[4];
    struct {
      int32_t text;  /* byte 0: handle of the text "a+" */
    };
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_V2V3MD_DEBUG_OPT) == 4, "V2V3MD_DEBUG_OPT size");
KQ_STATIC_ASSERT(offsetof(struct kq_blk_V2V3MD_DEBUG_OPT, text) == 0, "V2V3MD_DEBUG_OPT.text offset");
KQ_BLOCK(kq_blk_V2V3MD_DEBUG_OPT, V2V3MD_DEBUG_OPT);

/* VMNUCOM: 208 bytes */
struct kq_blk_VMNUCOM {
  union {
    int32_t w[52];
    int16_t h[104];
    unsigned char b[208];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_VMNUCOM) == 208, "VMNUCOM size");
KQ_BLOCK(kq_blk_VMNUCOM, VMNUCOM);

/* VODTBL: 58624 bytes */
struct kq_blk_VODTBL {
  union {
    int32_t w[14656];
    int16_t h[29312];
    unsigned char b[58624];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_VODTBL) == 58624, "VODTBL size");
KQ_BLOCK(kq_blk_VODTBL, VODTBL);

/* WARM: 72 bytes */
struct kq_blk_WARM {
  union {
    int32_t w[18];
    int16_t h[36];
    unsigned char b[72];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_WARM) == 72, "WARM size");
KQ_BLOCK(kq_blk_WARM, WARM);

/* WILD: 24 bytes */
struct kq_blk_WILD {
  union {
    int32_t w[6];
    int16_t h[12];
    unsigned char b[24];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_WILD) == 24, "WILD size");
KQ_BLOCK(kq_blk_WILD, WILD);

/* WILDEX: 1800 bytes */
struct kq_blk_WILDEX {
  union {
    int32_t w[450];
    int16_t h[900];
    unsigned char b[1800];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_WILDEX) == 1800, "WILDEX size");
KQ_BLOCK(kq_blk_WILDEX, WILDEX);

/* WINCH: 32 bytes */
struct kq_blk_WINCH {
  union {
    int32_t w[8];
    int16_t h[16];
    unsigned char b[32];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_WINCH) == 32, "WINCH size");
KQ_BLOCK(kq_blk_WINCH, WINCH);

/* WNCOM: 128 bytes */
struct kq_blk_WNCOM {
  union {
    int32_t w[32];
    int16_t h[64];
    unsigned char b[128];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_WNCOM) == 128, "WNCOM size");
KQ_BLOCK(kq_blk_WNCOM, WNCOM);

/* WNDW: 208 bytes */
struct kq_blk_WNDW {
  union {
    int32_t w[52];
    int16_t h[104];
    unsigned char b[208];
  };
};
KQ_STATIC_ASSERT(sizeof(struct kq_blk_WNDW) == 208, "WNDW size");
KQ_BLOCK(kq_blk_WNDW, WNDW);

/* The four base words: pointer-sized, pointing at the first word of the current
 * model's header (H) and data (D) area, or null when no model is current. */
struct kq_blk_MD4H { int32_t* area; };
struct kq_blk_MD2H { int16_t* area; };
struct kq_blk_MD4D { int32_t* area; };
struct kq_blk_MD2D { int16_t* area; };
KQ_BLOCK(kq_blk_MD4H, MD4H);
KQ_BLOCK(kq_blk_MD2H, MD2H);
KQ_BLOCK(kq_blk_MD4D, MD4D);
KQ_BLOCK(kq_blk_MD2D, MD2D);

#pragma pack(pop)

#ifdef __cplusplus
#include <cassert>
#include <cstring>
#include <type_traits>

/* 1-based word and halfword access to the current model's areas. */
inline int32_t& kq_md4h(int32_t i) { assert(MD4H.area && i >= 1); return MD4H.area[i - 1]; }
inline int16_t& kq_md2h(int32_t i) { assert(MD2H.area && i >= 1); return MD2H.area[i - 1]; }
inline int32_t& kq_md4d(int32_t i) { assert(MD4D.area && i >= 1); return MD4D.area[i - 1]; }
inline int16_t& kq_md2d(int32_t i) { assert(MD2D.area && i >= 1); return MD2D.area[i - 1]; }

namespace kq {

/* Field access by byte offset. The template forms take the offset as a constant and
 * refuse at compile time a field that would lie past the block's end; the runtime
 * forms assert it. */
template <size_t Off, class B> inline int32_t get32(const B& blk) {
  static_assert(Off + 4 <= sizeof(B), "field past the block's end");
  int32_t v; std::memcpy(&v, reinterpret_cast<const unsigned char*>(&blk) + Off, 4); return v;
}
template <size_t Off, class B> inline void set32(B& blk, int32_t v) {
  static_assert(Off + 4 <= sizeof(B), "field past the block's end");
  std::memcpy(reinterpret_cast<unsigned char*>(&blk) + Off, &v, 4);
}
template <size_t Off, class B> inline int16_t get16(const B& blk) {
  static_assert(Off + 2 <= sizeof(B), "field past the block's end");
  int16_t v; std::memcpy(&v, reinterpret_cast<const unsigned char*>(&blk) + Off, 2); return v;
}
template <size_t Off, class B> inline void set16(B& blk, int16_t v) {
  static_assert(Off + 2 <= sizeof(B), "field past the block's end");
  std::memcpy(reinterpret_cast<unsigned char*>(&blk) + Off, &v, 2);
}
template <size_t Off, class B> inline double getd(const B& blk) {
  static_assert(Off + 8 <= sizeof(B), "field past the block's end");
  double v; std::memcpy(&v, reinterpret_cast<const unsigned char*>(&blk) + Off, 8); return v;
}
template <size_t Off, class B> inline void setd(B& blk, double v) {
  static_assert(Off + 8 <= sizeof(B), "field past the block's end");
  std::memcpy(reinterpret_cast<unsigned char*>(&blk) + Off, &v, 8);
}
template <size_t Off, class B> inline void set8(B& blk, unsigned char v) {
  static_assert(Off + 1 <= sizeof(B), "field past the block's end");
  reinterpret_cast<unsigned char*>(&blk)[Off] = v;
}
/* Fills Len bytes from Off with the byte v. */
template <size_t Off, size_t Len, class B> inline void fill(B& blk, unsigned char v = 0) {
  static_assert(Off + Len <= sizeof(B), "field past the block's end");
  std::memset(reinterpret_cast<unsigned char*>(&blk) + Off, v, Len);
}
/* Copies the N bytes of a text literal (N - 1 characters and, when Term, its
 * terminator) to Off. */
template <size_t Off, bool Term = true, class B, size_t N> inline void settext(B& blk, const char (&text)[N]) {
  constexpr size_t len = Term ? N : N - 1;
  static_assert(Off + len <= sizeof(B), "field past the block's end");
  std::memcpy(reinterpret_cast<unsigned char*>(&blk) + Off, text, len);
}

/* Runtime-offset forms for computed offsets (a slot, an entry). */
template <class B> inline int32_t get32(const B& blk, size_t off) {
  assert(off + 4 <= sizeof(B));
  int32_t v; std::memcpy(&v, reinterpret_cast<const unsigned char*>(&blk) + off, 4); return v;
}
template <class B> inline void set32(B& blk, size_t off, int32_t v) {
  assert(off + 4 <= sizeof(B));
  std::memcpy(reinterpret_cast<unsigned char*>(&blk) + off, &v, 4);
}
template <class B> inline double getd(const B& blk, size_t off) {
  assert(off + 8 <= sizeof(B));
  double v; std::memcpy(&v, reinterpret_cast<const unsigned char*>(&blk) + off, 8); return v;
}
template <class B> inline void setd(B& blk, size_t off, double v) {
  assert(off + 8 <= sizeof(B));
  std::memcpy(reinterpret_cast<unsigned char*>(&blk) + off, &v, 8);
}

}  // namespace kq
#endif

#endif
