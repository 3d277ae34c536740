// The text and image result and its output records: creation, copies, comparison and what is stored of them.
#include "API/OpenAI/AIResult.h"

#include "API/Root/resources/Image.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/Serial.h"

namespace OpenAI {

void AIResultTokenProbability::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Token", &Token, String());
    serial->Serialize("Probability", &Probability, 0.0f);
}

void AIResultOutputLogProbability::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Index", &Index, 0);
    serial->Serialize("Token", &Token, String());
    serial->Serialize("Probability", &Probability, 0.0f);
    // The alternatives are records with members of their own, so the list goes through
    // SerializeConnection, as do the other record lists here.
    serial->SerializeConnection("TopProbabilities", &TopProbabilities);
    serial->Serialize("TextOffset", &TextOffset, 0);
}

bool AIResultOutputLogProbability::operator==(const AIResultOutputLogProbability& other) const
{
    // Probabilities are compared exactly, here and in the nested list, so a difference in the last
    // digit makes two records unequal.
    return Index == other.Index && Token == other.Token && Probability == other.Probability
        && TopProbabilities == other.TopProbabilities && TextOffset == other.TextOffset;
}

void AIResultOutput::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Role", &Role, String());
    serial->Serialize("Content", &Content, String());
    serial->Serialize("Index", &Index, 0);
    // This nests two levels deep: an output lists its tokens, and each token entry lists its
    // alternatives in TopProbabilities.
    serial->SerializeConnection("LogProbabilities", &LogProbabilities);
    serial->Serialize("FinishReason", &FinishReason, String());
}

bool AIResultOutput::operator==(const AIResultOutput& other) const
{
    return Role == other.Role && Content == other.Content && Index == other.Index
        && LogProbabilities == other.LogProbabilities && FinishReason == other.FinishReason;
}

QEN::StrongPtr<AIResult> AIResult::Func__New()
{
    QEN::StrongPtr<AIResult> result = QEN::NewPtr<AIResult>();
    // Both steps run after the strong handle has taken ownership and before the caller receives
    // the object.
    result->Constructor();
    result->PostInit();
    return result;
}

void AIResult::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Outputs", &Outputs);
    serial->Serialize("ID", &ID, String());
    serial->Serialize("PromptTokens", &PromptTokens, 0);
    serial->Serialize("CompletionTokens", &CompletionTokens, 0);
    // The total is a number of its own, not the sum of the two counts above: 12 and 30 stored with
    // a total of 45 stay 45.
    serial->Serialize("TotalTokens", &TotalTokens, 0);
    // Images are objects held by handle, unlike the records in Outputs, so the call is also given
    // their type node and the function that creates an Image.
    serial->SerializeChildren(
        "ResponseImages", &ResponseImages, Root::NodeOf(Root::Image::sType), &Root::Image::NewAbstract);
    serial->Serialize("Error", &Error, String());
    serial->Serialize("Ready", &Ready, false);
    QEN::Abstract::Serialize(serial);
}

bool AIResult::operator==(const AIResult& other) const
{
    // The images go through ArrayObjectEquals because comparing the handles alone would tell apart
    // two results that hold separate but equal images. The other members must match as well, so a
    // pending result never equals a finished one.
    return Outputs == other.Outputs && ID == other.ID && PromptTokens == other.PromptTokens
        && CompletionTokens == other.CompletionTokens && TotalTokens == other.TotalTokens
        && Root::ArrayObjectEquals(ResponseImages, other.ResponseImages, -1) && Error == other.Error
        && Ready == other.Ready && MatchEntries(other);
}

} // namespace OpenAI
