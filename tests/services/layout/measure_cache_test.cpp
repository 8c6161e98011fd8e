// The measuring cache on a real drawing context: a measurer kept for a canvas's life (a running
// timer measures new digits every second) stays bounded, keeps what it measured last, and
// measures as the context does whatever it has let go.
#include <string>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "core/pytext.h"
#include "services/layout/layout.h"
#include "services/layout/measure.h"
#include "services/layout/simple_text_contract.h"

namespace lumora {
namespace {

class MeasureCache : public ::testing::Test {
protected:
    wxBitmap bitmap{16, 16};
    wxMemoryDC dc{bitmap};
};

// Two mornings of a digital timer's texts, each measured in the two sizes its fitting tries.
TEST_F(MeasureCache, DistinctTextsWithoutEndKeepTheCacheBoundedAndTheLatestInIt) {
    DcMeasurer measurer(dc);
    std::size_t after_one = 0;
    for (int morning = 0; morning < 2; ++morning) {
        for (int second = 0; second < 4 * 3600; ++second) {
            const std::u32string text = text::to_u32(digital_timer_text(second));
            for (int size : {96, 88}) {
                measurer.set_font(plain_font(size, true));
                measurer.text_extent(text);
            }
        }
        if (morning == 0) {
            after_one = measurer.cached_extents();
        }
    }
    EXPECT_LT(after_one, std::size_t{10000});
    EXPECT_EQ(measurer.cached_extents(), after_one);

    // The latest are still kept; the earliest are measured again, as the context measures.
    const std::size_t asked = measurer.context_measurements();
    measurer.set_font(plain_font(88, true));
    measurer.text_extent(text::to_u32(digital_timer_text(4 * 3600 - 1)));
    EXPECT_EQ(measurer.context_measurements(), asked);
    const std::u32string first = text::to_u32(digital_timer_text(0));
    const wxSize again = measurer.text_extent(first);
    EXPECT_EQ(measurer.context_measurements(), asked + 1);
    DcMeasurer direct(dc, false);
    direct.set_font(plain_font(88, true));
    EXPECT_EQ(again, direct.text_extent(first));
}

// Fitting text tries size after size; a long session of it keeps a bounded set of fonts, and
// every measurement after the set is let go is still the context's own.
TEST_F(MeasureCache, ManyFontSizesKeepTheFontsBoundedAndMeasureRight) {
    DcMeasurer measurer(dc);
    DcMeasurer direct(dc, false);
    const std::u32string text = U"Photosynthesis";
    for (int size = 1; size <= 1000; ++size) {
        const wxFont font = plain_font(size, size % 2 == 0);
        measurer.set_font(font);
        const wxSize cached = measurer.text_extent(text);
        if (size % 97 == 0) {
            direct.set_font(font);
            EXPECT_EQ(cached, direct.text_extent(text)) << size;
        }
    }
    EXPECT_LT(measurer.cached_fonts(), std::size_t{500});
}

}  // namespace
}  // namespace lumora
