// The picture on the clipboard, as Paste Graph takes it: a screenshot, or an image copied from a
// browser or a document viewer. Over Qt's clipboard data; the pixels end up in the program's own
// format (COLORREF, transparency laid on white as the file readers lay it).
#pragma once

#include "DecodedPicture.h"
#include "LoadQuestions.h"

class QImage;
class QMimeData;
class QString;

namespace plotmeter {

// The one format of the picture `mime` (may be null) offers that a paste asks for, or an empty
// string without one: PNG data ("image/png") first, then any other picture type Qt reads, then an
// image handed over within the program. The clipboard's owner is asked for its formats once
// (Qt keeps the answer) and then, by a paste, for that format's data once, so that an owner that
// never answers costs one wait, not one for every picture type there is.
QString PictureFormat(const QMimeData* mime);

// Whether `mime` offers a picture (PictureFormat finds one).
bool HoldsPicture(const QMimeData* mime);

// The picture `mime` offers in PictureFormat's format: PNG data through the program's PNG reader
// in its decoder process (as a PNG file is read, PictureLoading.h, the windows waiting in a
// CLoadWait), other data as Qt reads it, an image of Qt's as it is
// (PictureFromImage); NotAPicture without any.
DecodedPicture PictureFromMimeData(const QMimeData* mime, ILoadQuestions& questions);

// `image` as a picture: each pixel's alpha laid on white (OnWhite, AlphaOnWhite.h), bits per
// pixel the image's depth. The sides go through RefuseBeforeAllocating first; a null image is
// NotAPicture.
DecodedPicture PictureFromImage(const QImage& image, ILoadQuestions& questions);

}  // namespace plotmeter
