// The workbook reader program: the editor starts it when it first imports a workbook and talks
// to it over the socket it passes as descriptor 3 (see platform/workbook_reader.h).
#include "platform/contained_run.h"
#include "platform/workbook_reader.h"

int main() {
    return lumora::contained::serve(3, lumora::workbook::reader_answer,
                                    lumora::workbook::READER_LIMITS);
}
