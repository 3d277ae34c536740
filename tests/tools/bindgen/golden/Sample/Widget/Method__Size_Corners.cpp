// Counts the corners through the getter, narrowing the size to int.
VOODOO int Sample::Widget::Func__Size_Corners() {
    return (int)Get_Corners().size();
}
