// The picture on the clipboard, as Paste Graph takes it: a screenshot, or an image copied from a
// browser or a document viewer. Over Qt's clipboard data; the pixels end up in the program's own
// format (COLORREF, transparency laid on white as the file readers lay it).
#pragma once

#include "DecodedPicture.h"
#include "LoadQuestions.h"

class QImage;
class QMimeData;

namespace plotmeter {

// Whether `mime` (may be null) offers a picture: PNG data ("image/png") or an image of Qt's.
bool HoldsPicture(const QMimeData* mime);

// The picture `mime` offers: PNG data through the program's PNG reader (as a PNG file is read),
// otherwise the image Qt makes of the data (PictureFromImage); NotAPicture without either.
DecodedPicture PictureFromMimeData(const QMimeData* mime, ILoadQuestions& questions);

// `image` as a picture: each pixel's alpha laid on white (OnWhite, AlphaOnWhite.h), bits per
// pixel the image's depth. The sides go through RefuseBeforeAllocating first; a null image is
// NotAPicture.
DecodedPicture PictureFromImage(const QImage& image, ILoadQuestions& questions);

}  // namespace plotmeter
