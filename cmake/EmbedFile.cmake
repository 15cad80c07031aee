# Writes OUTPUT, a C++ source defining <name>_data and <name>_size from the bytes of INPUT
# (name = INPUT's file name without extension).
get_filename_component(name ${INPUT} NAME_WE)
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "#include <cstddef>\n\nextern const unsigned char ${name}_data[] = {\n${bytes}};\nextern const size_t ${name}_size = sizeof(${name}_data);\n")
