extends SceneTree

# Loads every SpriteFrames resource at the top of the project and prints, for each, one line
# "TALIWOR <json>": its animations with their speed, loop flag and frames (page and region).
# Each frame, cut by Godot from its imported page, is saved as
# $TALIWOR_CUT_DIR/<resource>-<animation>-<index>.png.
func _init():
	var out_dir = OS.get_environment("TALIWOR_CUT_DIR")
	var dir = Directory.new()
	dir.open("res://")
	dir.list_dir_begin(true, true)
	var names = []
	var name = dir.get_next()
	while name != "":
		if name.ends_with(".tres"):
			names.append(name)
		name = dir.get_next()
	names.sort()
	# Each page's picture, read from its imported texture once.
	var pages = {}
	for file in names:
		var frames = load("res://" + file)
		if frames == null:
			print("TALIWOR {\"file\": \"" + file + "\", \"failed\": true}")
			continue
		var result = {"file": file, "class": frames.get_class(), "animations": []}
		for animation in frames.get_animation_names():
			var shown = []
			for index in range(frames.get_frame_count(animation)):
				var texture = frames.get_frame(animation, index)
				var region = texture.region
				shown.append({"page": texture.atlas.resource_path,
					"region": [region.position.x, region.position.y, region.size.x, region.size.y]})
				var page = texture.atlas.resource_path
				if not pages.has(page):
					pages[page] = texture.atlas.get_data()
				var cut = pages[page].get_rect(region)
				cut.save_png(out_dir + "/" + file.get_basename() + "-" + animation + "-" + str(index) + ".png")
			result["animations"].append({"name": animation, "speed": frames.get_animation_speed(animation),
				"loop": frames.get_animation_loop(animation), "frames": shown})
		print("TALIWOR " + to_json(result))
	quit()
