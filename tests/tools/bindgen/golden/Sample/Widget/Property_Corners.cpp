// Returns a new empty array by value, so callers get no corners.
VOODOO QEN::Array<float> Sample::Widget::Get_Corners() {
    return QEN::Array<float>();
}

