/*
 * objects_cmd.h - kqraster's object commands: every object of a window, picking by
 * points / segments / polyline, and speckles, shown as PNG pictures.
 */
#ifndef TOOLS_KQRASTER_OBJECTS_CMD_H
#define TOOLS_KQRASTER_OBJECTS_CMD_H

#include <string>

#include "src/kq2r01/picture/tpicture.h"

namespace kqraster {

// Reads a raster file the rio layer recognises (or a PBM) into a new picture; prints
// the failure and gives its exit status (1 rio, 2 file) otherwise.
int load_picture(const std::string& path, TPicture** picture);

int cmd_objects(int argc, char** argv);   // kqraster objects FILE [X0 Y0 X1 Y1] [--white]
int cmd_pick(int argc, char** argv);      // kqraster pick FILE X Y ... OUT.png [--cut] [--lines|--polyline] [--white]
int cmd_speckles(int argc, char** argv);  // kqraster speckles FILE N OUT.png [--white]
int cmd_line(int argc, char** argv);      // kqraster line FILE X1 Y1 X2 Y2 [--mode M] [--close] OUT.png
int cmd_circle(int argc, char** argv);    // kqraster circle FILE CX CY R [--close] OUT.png
int cmd_arc(int argc, char** argv);       // kqraster arc FILE SX SY MX MY EX EY [--mode M] [--close] OUT.png

}  // namespace kqraster

#endif
