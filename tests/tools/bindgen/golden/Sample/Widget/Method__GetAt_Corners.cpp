// Fetches the array through the getter, then hands Index on unchecked.
VOODOO float Sample::Widget::Func__GetAt_Corners(int Index) {
    return Get_Corners().at(Index);
}
