// The user-interface kit library; its code lives in the feature folders beside this file.
