// The picture decoder program: the editor starts it when it first needs a picture decoded and
// talks to it over the socket it passes as descriptor 3; each decoder is a copy of it, made
// once the toolkit is ready (see platform/contained_run.h and platform/picture_decoder.h).
#include <malloc.h>

#include <cstdlib>

#include <wx/image.h>
#include <wx/init.h>

#include "platform/contained_run.h"
#include "platform/picture_decoder.h"
#include "services/storage/image_decoding.h"

int main() {
    // Memory a picture freed is kept for the next one, up to the size of a large photograph's
    // pixels, rather than handed back to the system and faulted in, cleared, afresh: nothing is
    // mapped on its own, so everything freed stays in the heap, which is trimmed only past that.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 96 << 20);
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        return 1;
    }
    // A failed assertion is the decoder's fault on the picture being decoded: this process
    // ends, the editor shows that picture as unavailable and starts the decoder again.
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&,
                          const wxString&) { lumora::contained::end_helper(3); });
    wxInitAllImageHandlers();
    {
        // Its own pictures, made and read once: nothing there ends the starter.
        wxAssertHandler_t ending = wxSetAssertHandler(
            [](const wxString&, int, const wxString&, const wxString&, const wxString&) {});
        lumora::picture_decoder::warm_starter();
        wxSetAssertHandler(ending);
    }
    return lumora::contained::serve(3, lumora::picture_decoder::answer,
                                    lumora::PICTURE_DECODER_LIMITS,
                                    lumora::picture_decoder::warm_decoder);
}
