/*
 * Holds the constants encodeSse2 loads for both channels at once.
 */
#include "frame.h"

#if defined(__SSE2__)
namespace frame_detail {

// Values are matched to the fields of PairedConstants by order alone.
const PairedConstants PAIRED = {
    {FULL_SCALE, FULL_SCALE},
    {LOWEST_PRODUCT, LOWEST_PRODUCT},
    {PRODUCT_LIMIT, PRODUCT_LIMIT},
    {ROUNDING_SHIFT, ROUNDING_SHIFT},
    {OUT_OF_RANGE_SAMPLE, OUT_OF_RANGE_SAMPLE, OUT_OF_RANGE_SAMPLE, OUT_OF_RANGE_SAMPLE}};

} // namespace frame_detail
#endif
