// Root::Image, least form: the image resource class, here only as the type of an API node's icon.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class Image : public QEN::Abstract {
    QEN_OBJECT(Image)

public:
    static QEN::StrongPtr<Image> Func__New() { return QEN::NewPtr<Image>(); }

protected:
    Image() = default;
    Image(const Image& other) = default;
};

} // namespace Root
