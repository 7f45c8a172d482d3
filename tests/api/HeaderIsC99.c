/* The public header as a C99 program includes it, compiled with every warning an error. */
#include "mivoxm/mivoxm.h"

int mivoxm_header_is_c99(void);

int mivoxm_header_is_c99(void)
{
    mivoxm_module_info info;
    mivoxm_channel_state state;
    mivoxm_pattern_cell cell;
    cell.struct_size = sizeof cell;
    (void)info;
    (void)state;
    (void)cell;
    if (mivoxm_probe(0, 0) != MIVOXM_FORMAT_NONE)
        return MIVOXM_E_INVALID_ARGUMENT;
    return mivoxm_version() > 0 ? MIVOXM_OK : MIVOXM_E_INVALID_ARGUMENT;
}
