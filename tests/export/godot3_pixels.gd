extends SceneTree

# Shows the imported page $TALIWOR_PAGE as a Sprite at 4 times its size, its top-left corner at
# the window's, over a magenta background, and after a few frames saves what the window shows
# as $TALIWOR_SHOT (PNG).
var frames = 0

func _init():
	VisualServer.set_default_clear_color(Color(1, 0, 1))
	var sprite = Sprite.new()
	sprite.texture = load("res://" + OS.get_environment("TALIWOR_PAGE"))
	sprite.centered = false
	sprite.scale = Vector2(4, 4)
	root.add_child(sprite)

func _idle(_delta):
	frames += 1
	if frames == 5:
		var shot = root.get_texture().get_data()
		shot.flip_y()
		shot.save_png(OS.get_environment("TALIWOR_SHOT"))
		quit()
	return false
