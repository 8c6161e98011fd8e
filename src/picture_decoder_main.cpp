// The picture decoder program: the editor starts it when it first needs a picture decoded and
// talks to it over the socket it passes as descriptor 3 (see platform/picture_decoder.h).
#include <cstdlib>

#include <wx/image.h>
#include <wx/init.h>

#include "platform/contained_run.h"
#include "platform/picture_decoder.h"
#include "services/storage/image_decoding.h"

int main() {
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        return 1;
    }
    // A failed assertion is the decoder's fault on the picture being decoded: this process
    // ends, the editor shows that picture as unavailable and starts the decoder again.
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&,
                          const wxString&) { std::_Exit(3); });
    wxInitAllImageHandlers();
    return lumora::contained::serve(3, lumora::picture_decoder::answer,
                                    lumora::PICTURE_DECODER_LIMITS);
}
