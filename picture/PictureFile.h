// Opens a picture file in any format Plotmeter reads. The file's content decides the reader,
// never its name. Standard library and the readers only; files are opened through FileReader.
#pragma once

#include <string>

#include "DecodedPicture.h"
#include "LoadQuestions.h"

namespace plotmeter {

// The picture in the file at path, or a refusal: FileReader's when there is no readable,
// non-empty file there, NotAPicture when its first bytes match no reader, and otherwise what
// the reader that matched decided. The reader asks `questions` what the user wants where the
// file leaves it open (a large picture, a page of a document).
DecodedPicture LoadPictureFile(const std::string& path,
                               ILoadQuestions& questions = DeclineLoadQuestions());

}  // namespace plotmeter
