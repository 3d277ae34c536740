// The moderation result and its verdict records: creation, copies, comparison and what is stored of them.
#include "API/OpenAI/AIModerationResult.h"

#include "Base/Serial.h"

namespace OpenAI {

void AIModerationResultCategory::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Name", &Name, String());
    serial->Serialize("Flagged", &Flagged, false);
    serial->Serialize("Score", &Score, 0.0f);
}

void AIModerationResultObject::Serialize(QEN::Serial* serial)
{
    // The overall flag is stored beside the categories and is not recomputed from their own flags.
    serial->Serialize("Flagged", &Flagged, false);
    serial->SerializeConnection("Categories", &Categories);
}

QEN::StrongPtr<AIModerationResult> AIModerationResult::Func__New()
{
    QEN::StrongPtr<AIModerationResult> result = QEN::NewPtr<AIModerationResult>();
    // At this point the result has no objects, an empty Error and Ready false, which is how a
    // pending request looks.
    result->Constructor();
    result->PostInit();
    return result;
}

void AIModerationResult::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Objects", &Objects);
    serial->Serialize("Error", &Error, String());
    // The flag is stored as it stands: a result written while its request is pending reads back
    // with Ready false, and nothing here restarts the request.
    serial->Serialize("Ready", &Ready, false);
    QEN::Abstract::Serialize(serial);
}

bool AIModerationResult::operator==(const AIModerationResult& other) const
{
    // Ready counts, so a pending result differs from a finished one that has no objects and no
    // error.
    return Objects == other.Objects && Error == other.Error && Ready == other.Ready && MatchEntries(other);
}

} // namespace OpenAI
