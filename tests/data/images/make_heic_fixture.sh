#!/bin/sh
# upright.heic: orient-1.jpg (see make_orientation_fixtures.py) stored as HEIC by the vips command line
# (libvips-tools, libheif with its x265 encoder).
cd "$(dirname "$0")" && vips copy orient-1.jpg "upright.heic[Q=90]"
