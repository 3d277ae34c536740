// The part of the project that holds its resources.
#include "API/Root/Project.h"

#include "API/Root/Resource.h"
#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<Project> Project::Func__New()
{
    QEN::StrongPtr<Project> project = QEN::NewPtr<Project>();
    project->Constructor();
    project->PostInit();
    return project;
}

void Project::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeDynamicChildren("Resources", &Resources);
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

} // namespace Root
